#pragma once
// An axis-aligned box in world (or local) space: centre and half-size.

#include <string>

#include "platform/core/math.h"

namespace vistel {

struct Bounds {
    Vec3 center{0, 0, 0};
    Vec3 extents{0, 0, 0};

    Bounds() = default;
    // From a centre and a full size (as boxes are usually written down).
    Bounds(Vec3 center, Vec3 size) : center(center), extents(size * 0.5f) {}
    static Bounds FromMinMax(Vec3 min, Vec3 max);

    Vec3 size() const { return extents * 2.0f; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    void SetMinMax(Vec3 min, Vec3 max);

    // Grows the box just enough to hold the point or the other box. A box of zero
    // size still counts as a point: growing it from the origin keeps the origin in.
    void Encapsulate(Vec3 point);
    void Encapsulate(const Bounds& other);
    void Expand(float amount);  // every side moves out by amount / 2
    bool Contains(Vec3 point) const;
    bool Intersects(const Bounds& other) const;

    // The box that holds this one after the transformation (all eight corners).
    Bounds Transformed(const Mat4& m) const;

    bool operator==(const Bounds&) const = default;
    // "Center: (0.00, 0.00, 0.00), Extents: (0.50, 0.50, 0.50)"
    std::string ToString() const;
};

}  // namespace vistel
