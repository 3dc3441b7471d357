#pragma once
// Screen-space triangles for the UI and other flat overlays, in drawing order:
// positions in pixels from the lower left corner of the target, texture
// coordinates, and a colour per vertex that multiplies the texture. Consecutive
// quads with the same texture and clip rectangle share one batch. Plain data: a
// backend draws it; tests read it.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/math.h"

namespace vistel {

class Texture;

struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;  // lower left corner and size
    float xMax() const { return x + w; }
    float yMax() const { return y + h; }
    bool Empty() const { return w <= 0 || h <= 0; }
    // The overlap of two rectangles (empty when they do not meet).
    PixelRect Intersect(const PixelRect& o) const;
    bool operator==(const PixelRect&) const = default;
};

struct UiVertex {
    Vec2 position;
    Vec2 uv;
    Color color;
};

struct UiBatch {
    std::shared_ptr<Texture> texture;  // none: plain colour
    std::optional<PixelRect> clip;     // none: the whole target
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

class UiDrawList {
public:
    // A rectangle with texture coordinates uv0 (lower left) .. uv1 (upper right).
    void AddQuad(const PixelRect& rect, Vec2 uv0, Vec2 uv1, Color color, const std::shared_ptr<Texture>& texture,
                 const std::optional<PixelRect>& clip);
    // Any four corners, in order around the quad (for rotated or filled shapes).
    void AddQuad(const Vec2 corners[4], const Vec2 uvs[4], Color color, const std::shared_ptr<Texture>& texture,
                 const std::optional<PixelRect>& clip);
    // A triangle fan around corners[0] (radial fills).
    void AddFan(const std::vector<Vec2>& points, const std::vector<Vec2>& uvs, Color color,
                const std::shared_ptr<Texture>& texture, const std::optional<PixelRect>& clip);
    void Clear();
    bool Empty() const { return m_batches.empty(); }

    const std::vector<UiVertex>& vertices() const { return m_vertices; }
    const std::vector<uint32_t>& indices() const { return m_indices; }
    const std::vector<UiBatch>& batches() const { return m_batches; }

private:
    UiBatch& BatchFor(const std::shared_ptr<Texture>& texture, const std::optional<PixelRect>& clip);
    std::vector<UiVertex> m_vertices;
    std::vector<uint32_t> m_indices;
    std::vector<UiBatch> m_batches;
};

}  // namespace vistel
