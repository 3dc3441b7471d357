#pragma once
// Textures and sprites as data: pixels in memory, which a renderer uploads on demand.
// Main thread only (decoding may happen elsewhere; the texture is made on the main thread).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/math.h"

namespace vistel {

class FieldVisitor;

class Texture : public Asset {
public:
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Bumped whenever the content changes, so that a renderer knows to upload again.
    uint64_t version() const { return m_version; }
    // A renderer's own handle for this texture (opaque to everything else).
    std::shared_ptr<void> gpuHandle;

protected:
    void Touch() { ++m_version; }

private:
    uint64_t m_version = 1;
};

// 8-bit RGBA pixels, rows bottom first. `readable` false means only the GPU copy
// matters: the pixels may be dropped once uploaded.
class Texture2D final : public Texture {
public:
    Texture2D(int width, int height);
    static std::shared_ptr<Texture2D> Create(int width, int height) { return std::make_shared<Texture2D>(width, height); }

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    bool readable = true;

    std::span<const uint8_t> pixels() const { return m_pixels; }
    std::span<uint8_t> mutablePixels();  // marks the texture changed
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    // Blocks of pixels, bottom row first.
    std::vector<Color> GetPixels(int x, int y, int w, int h) const;
    void SetPixels(int x, int y, int w, int h, std::span<const Color> colors);
    void Apply() { Touch(); }
    void DropPixels();  // for non-readable textures once the GPU holds them

private:
    int m_width, m_height;
    std::vector<uint8_t> m_pixels;
};

// The global texture quality: each step of the mip limit halves the resolution at which
// textures are drawn (0 = full resolution). Renderers read it when they upload.
struct QualitySettings {
    static int globalTextureMipmapLimit;
};

// A rectangle of a texture with a pivot, drawn by UI images.
class Sprite final : public Asset {
public:
    std::shared_ptr<Texture> texture;
    // Rectangle in texture pixels; pivot in fractions of it (0,0 = lower left).
    float x = 0, y = 0, w = 0, h = 0;
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    // The widths of the frame a sliced image keeps at its pixel size, in texture pixels:
    // left, bottom, right, top (x, y, z, w). All 0: the sprite has no frame.
    Vec4 border{0, 0, 0, 0};

    bool HasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }

    // A sprite over the whole texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Vec2 pivot, float pixelsPerUnit);

    // As a scene document defines one (its "assets" section): a sprite over the whole
    // texture. Finish() covers the texture once the fields are read and says what is
    // wrong with them (empty when nothing is).
    void Fields(FieldVisitor& v);
    std::string Finish();
};

}  // namespace vistel
