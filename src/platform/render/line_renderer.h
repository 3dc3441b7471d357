#pragma once
// A polyline drawn as a flat band that faces the camera, from the first point to
// the last (and back to the first when `loop`). Points are in world space, or in
// the object's own space when `useWorldSpace` is false. Without a material the
// band is drawn unlit in its colours.

#include <span>
#include <vector>

#include "platform/render/renderer.h"

namespace vistel {

class LineRenderer final : public Renderer {
    VISTEL_COMPONENT(LineRenderer)
public:
    void Fields(FieldVisitor& v) override;

    bool useWorldSpace = true;
    bool loop = false;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();

    int positionCount() const { return int(m_positions.size()); }
    // Growing adds points at the origin; shrinking drops the last ones.
    void SetPositionCount(int count);
    // Out-of-range indices are ignored (and read as the origin).
    void SetPosition(int index, Vec3 p);
    Vec3 GetPosition(int index) const;
    void SetPositions(std::span<const Vec3> points);
    const std::vector<Vec3>& positions() const { return m_positions; }
    // The points in world space.
    std::vector<Vec3> WorldPositions() const;

    // The box around the points, widened by half the larger width.
    Bounds bounds() const override;

private:
    std::vector<Vec3> m_positions;
};

}  // namespace vistel
