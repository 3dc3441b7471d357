/*
 * Collects triangles into shared vertex and index arrays, with batches marking runs of indices
 * drawn with one texture and clip. Each add call first finds or opens a batch, then appends
 * vertices and indices and raises that batch's count. The counts match the index array only while
 * these steps stay together.
 */
#include "platform/render/ui_draw_list.h"

#include <algorithm>

namespace vistel {

PixelRect PixelRect::Intersect(const PixelRect& o) const {
    // Rectangles apart give a negative difference, which is clamped: x ranges 0 to 10 and 20 to 30
    // yield width 0.
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
    return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

UiBatch& UiDrawList::BatchFor(const std::shared_ptr<Texture>& texture, const std::optional<PixelRect>& clip) {
    // Only the last batch can be extended, because joining an earlier one would change the drawing
    // order: textures A, B, A make three batches.
    if (m_batches.empty() || m_batches.back().texture != texture || m_batches.back().clip != clip)
        m_batches.push_back({texture, clip, uint32_t(m_indices.size()), 0});
    return m_batches.back();
}

void UiDrawList::AddQuad(const PixelRect& r, Vec2 uv0, Vec2 uv1, Color color, const std::shared_ptr<Texture>& texture,
                         const std::optional<PixelRect>& clip) {
    const Vec2 corners[4] = {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
    const Vec2 uvs[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
    AddQuad(corners, uvs, color, texture, clip);
}

void UiDrawList::AddQuad(const Vec2 corners[4], const Vec2 uvs[4], Color color, const std::shared_ptr<Texture>& texture,
                         const std::optional<PixelRect>& clip) {
    // Invisible quads leave before BatchFor, so they neither open an empty batch nor split a run.
    if (color.a <= 0) return;
    UiBatch& b = BatchFor(texture, clip);
    uint32_t base = uint32_t(m_vertices.size());
    for (int i = 0; i < 4; ++i) m_vertices.push_back({corners[i], uvs[i], color});
    m_indices.insert(m_indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    b.indexCount += 6;
}

void UiDrawList::AddFan(const std::vector<Vec2>& points, const std::vector<Vec2>& uvs, Color color,
                        const std::shared_ptr<Texture>& texture, const std::optional<PixelRect>& clip) {
    if (color.a <= 0 || points.size() < 3 || uvs.size() != points.size()) return;
    UiBatch& b = BatchFor(texture, clip);
    uint32_t base = uint32_t(m_vertices.size());
    for (size_t i = 0; i < points.size(); ++i) m_vertices.push_back({points[i], uvs[i], color});
    // Point 0 is shared by every triangle, so n points make n - 2 of them: 5 points give 3
    // triangles and 9 indices.
    for (uint32_t i = 1; i + 1 < points.size(); ++i) {
        m_indices.insert(m_indices.end(), {base, base + i, base + i + 1});
        b.indexCount += 3;
    }
}

void UiDrawList::Clear() {
    m_vertices.clear();
    m_indices.clear();
    m_batches.clear();
}

}  // namespace vistel
