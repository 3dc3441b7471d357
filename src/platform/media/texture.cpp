/*
 * Holds the pixel storage of textures and the checks that make a sprite usable. Writes go through
 * one accessor that raises the version renderers compare, and that brings a dropped buffer back as
 * zeros. Reads clamp to the edge, while writes outside the texture are ignored. A sprite covers
 * its whole texture, either from Create or from Fields followed by Finish, which sets the
 * rectangle and reports the first bad value.
 */
#include "platform/media/texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/fields.h"

namespace vistel {

int QualitySettings::globalTextureMipmapLimit = 0;

// Negative sizes become 0. The size members are declared before the pixels, so they are set when
// the byte count is computed from them.
Texture2D::Texture2D(int width, int height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_pixels(size_t(m_width) * size_t(m_height) * 4, 0) {}

// Raises the version on every call, even if the caller then writes nothing. The span is invalid
// after DropPixels.
std::span<uint8_t> Texture2D::mutablePixels() {
    Touch();
    if (m_pixels.size() != size_t(m_width) * size_t(m_height) * 4) m_pixels.assign(size_t(m_width) * size_t(m_height) * 4, 0);
    return m_pixels;
}

static std::string Num(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

// Clamps first so that the result fits a byte, then rounds to nearest: 0.5 gives 127.5 and becomes
// 128.
static uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

Color Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    size_t i = (size_t(y) * size_t(m_width) + size_t(x)) * 4;
    // Reached with no data after DropPixels, which keeps the size but empties the buffer; the
    // answer is then a clear colour.
    if (i + 3 >= m_pixels.size()) return Color::Clear();
    return {m_pixels[i] / 255.0f, m_pixels[i + 1] / 255.0f, m_pixels[i + 2] / 255.0f, m_pixels[i + 3] / 255.0f};
}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    auto px = mutablePixels();
    size_t i = (size_t(y) * size_t(m_width) + size_t(x)) * 4;
    px[i] = Byte(c.r);
    px[i + 1] = Byte(c.g);
    px[i + 2] = Byte(c.b);
    px[i + 3] = Byte(c.a);
}

std::vector<Color> Texture2D::GetPixels(int x, int y, int w, int h) const {
    std::vector<Color> out;
    out.reserve(size_t(std::max(w, 0)) * size_t(std::max(h, 0)));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) out.push_back(GetPixel(x + i, y + j));
    return out;
}

// A position outside the texture still uses up its colour, so the rest stay aligned with their
// places. Writing stops when the colours run out.
void Texture2D::SetPixels(int x, int y, int w, int h, std::span<const Color> colors) {
    size_t k = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w && k < colors.size(); ++i) SetPixel(x + i, y + j, colors[k++]);
}

void Texture2D::DropPixels() {
    m_pixels.clear();
    m_pixels.shrink_to_fit();
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Vec2 pivot, float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    // Without a texture the rectangle stays 0 x 0. The size is read here because the pointer is
    // moved away below.
    if (texture) {
        s->w = float(texture->width());
        s->h = float(texture->height());
    }
    s->texture = std::move(texture);
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit;
    return s;
}

void Sprite::Fields(FieldVisitor& v) {
    v("texture", texture);
    v("pivot", pivot);
    v("pixelsPerUnit", pixelsPerUnit);
    v("border", border);
}

std::string Sprite::Finish() {
    if (!texture) return "a sprite needs a texture";
    x = y = 0;
    w = float(texture->width());
    h = float(texture->height());
    // The finite test is needed for NaN, which compares false with everything and would pass the
    // second test.
    if (!std::isfinite(pixelsPerUnit) || pixelsPerUnit <= 0) return "pixelsPerUnit must be a positive number";
    for (float b : {border.x, border.y, border.z, border.w})
        if (!std::isfinite(b) || b < 0) return "border values must be numbers of at least 0";
    // Opposite edges share one side: on a texture 100 wide, left 60 and right 50 add up to 110 and
    // are refused, though each fits alone.
    if (border.x + border.z > w || border.y + border.w > h)
        return "border " + Num(border.x) + ", " + Num(border.y) + ", " + Num(border.z) + ", " + Num(border.w) +
               " is larger than the texture (" + std::to_string(texture->width()) + " x " +
               std::to_string(texture->height()) + " pixels)";
    return {};
}

}  // namespace vistel
