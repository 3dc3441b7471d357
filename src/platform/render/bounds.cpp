/*
 * Converts a box between its stored centre and half-size and its corners, and builds growing, hit
 * tests and transformation on that. Growing goes through SetMinMax, which rewrites both fields.
 */
#include "platform/render/bounds.h"

#include <algorithm>

namespace vistel {

Bounds Bounds::FromMinMax(Vec3 min, Vec3 max) {
    Bounds b;
    b.SetMinMax(min, max);
    return b;
}

void Bounds::SetMinMax(Vec3 min, Vec3 max) {
    // Corners (0,0,0) and (4,2,2) give extents (2,1,1) and centre (2,1,1).
    extents = (max - min) * 0.5f;
    center = min + extents;
}

void Bounds::Encapsulate(Vec3 point) { SetMinMax(glm::min(min(), point), glm::max(max(), point)); }

void Bounds::Encapsulate(const Bounds& other) {
    // Two opposite corners are enough, as the sides follow the axes.
    Encapsulate(other.center - other.extents);
    Encapsulate(other.center + other.extents);
}

void Bounds::Expand(float amount) { extents += Vec3(amount * 0.5f); }

bool Bounds::Contains(Vec3 p) const {
    Vec3 lo = min(), hi = max();
    // The faces belong to the box, so a point exactly on one counts as inside.
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    Vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

Bounds Bounds::Transformed(const Mat4& m) const {
    // The centre moves as a point; the half-size grows by the absolute matrix, which is
    // exactly the box around the eight transformed corners.
    Vec3 c = Vec3(m * Vec4(center, 1));
    Vec3 e{0, 0, 0};
    // glm indexes by column first. A quarter turn about z takes extents (2,1,0) to (1,2,0).
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) e[row] += std::abs(m[col][row]) * extents[col];
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
}

std::string Bounds::ToString() const {
    return "Center: " + math::ToString(center) + ", Extents: " + math::ToString(extents);
}

}  // namespace vistel
