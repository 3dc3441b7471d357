/*
 * Shapes the output of one shared generator, created on first use, into ranges and sphere points.
 */
#include "platform/core/random.h"

#include <cmath>
#include <random>

namespace vistel {

namespace {
std::mt19937_64& Generator() {
    static std::mt19937_64 g{std::random_device{}()};
    return g;
}
}  // namespace

// The distribution excludes its upper bound, so the bound is the next float above 1, which lets 1
// itself come out.
float Random::value() { return std::uniform_real_distribution<float>(0.0f, std::nextafter(1.0f, 2.0f))(Generator()); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(Generator());
}

Vec3 Random::onUnitSphere() {
    std::normal_distribution<float> n(0, 1);
    for (;;) {
        Vec3 v{n(Generator()), n(Generator()), n(Generator())};
        float len = glm::length(v);
        // A near-zero vector has no reliable direction, so it is drawn again.
        if (len > 1e-6f) return v / len;
    }
}

// Volume grows with the cube of the radius: without the root, points would crowd the centre.
Vec3 Random::insideUnitSphere() { return onUnitSphere() * std::cbrt(value()); }

void Random::InitState(uint64_t seed) { Generator().seed(seed); }

}  // namespace vistel
