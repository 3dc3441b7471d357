/*
 * Stores the line's points and converts them to world space on request; the bounds are built from
 * those converted points.
 */
#include "platform/render/line_renderer.h"

#include <algorithm>

#include "platform/core/fields.h"
#include "platform/core/transform.h"

namespace vistel {

void LineRenderer::Fields(FieldVisitor& v) {
    Renderer::Fields(v);
    v("useWorldSpace", useWorldSpace);
    v("loop", loop);
    v("startWidth", startWidth);
    v("endWidth", endWidth);
    v("startColor", startColor);
    v("endColor", endColor);
    v("positions", m_positions);
}

// A negative count empties the line.
void LineRenderer::SetPositionCount(int count) { m_positions.resize(size_t(std::max(count, 0)), Vec3(0)); }

void LineRenderer::SetPosition(int index, Vec3 p) {
    if (index >= 0 && index < positionCount()) m_positions[size_t(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? m_positions[size_t(index)] : Vec3(0);
}

void LineRenderer::SetPositions(std::span<const Vec3> points) { m_positions.assign(points.begin(), points.end()); }

std::vector<Vec3> LineRenderer::WorldPositions() const {
    if (useWorldSpace) return m_positions;
    std::vector<Vec3> out;
    out.reserve(m_positions.size());
    Mat4 m = transform()->localToWorldMatrix();
    // The fourth component 1 makes the matrix's translation apply to the point.
    for (const Vec3& p : m_positions) out.push_back(Vec3(m * Vec4(p, 1)));
    return out;
}

Bounds LineRenderer::bounds() const {
    auto pts = WorldPositions();
    // Without points the box has no size and sits at the object's position.
    if (pts.empty()) return Bounds(transform()->position(), Vec3(0));
    // Starts at the first point, since a box started at the origin would wrongly include the
    // origin.
    Bounds b(pts[0], Vec3(0));
    for (const Vec3& p : pts) b.Encapsulate(p);
    b.Expand(std::max(startWidth, endWidth));
    return b;
}

}  // namespace vistel
