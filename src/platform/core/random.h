#pragma once
// The engine's random source: one generator for the whole process, seeded from the
// system at start-up; InitState makes its sequence repeatable (tests, recordings).
// Main thread only.

#include <cstdint>

#include "platform/core/math.h"

namespace vistel {

struct Random {
    // Uniform in [0, 1].
    static float value();
    // Uniform in [min, max] (the bounds may come in either order).
    static float Range(float min, float max);
    // Uniform whole number in [min, max): the top is excluded; min when max <= min.
    static int Range(int min, int max);
    // A point on, or inside, the sphere of radius 1.
    static Vec3 onUnitSphere();
    static Vec3 insideUnitSphere();
    static void InitState(uint64_t seed);
};

}  // namespace vistel
