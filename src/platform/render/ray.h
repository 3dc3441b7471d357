#pragma once
// A half-line from an origin along a unit direction.

#include "platform/core/math.h"

namespace vistel {

struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};

    Ray() = default;
    // The direction is normalised (a zero direction stays zero).
    Ray(Vec3 origin, Vec3 dir) : origin(origin), direction(glm::length(dir) > 0 ? glm::normalize(dir) : dir) {}
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace vistel
