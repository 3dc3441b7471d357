// Hermite curves: presets, clamping outside the keys, overshoot.

#include <gtest/gtest.h>

#include "platform/anim/curve.h"

namespace vistel {
namespace {

// Samples small curves and compares them with known formulas and key values, exactly where a curve
// is flat or clamped and within a tolerance elsewhere.
TEST(Curve, EaseInOutIsSmoothStep) {
    Curve c = Curve::EaseInOut();
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f}) EXPECT_NEAR(c.Evaluate(t), 3 * t * t - 2 * t * t * t, 1e-6f);
}

TEST(Curve, LinearAndClampedOutsideTheKeys) {
    Curve l = Curve::Linear(0, 0, 2, 4);
    EXPECT_NEAR(l.Evaluate(0.5f), 1.0f, 1e-6f);
    EXPECT_EQ(l.Evaluate(-3), 0);
    EXPECT_EQ(l.Evaluate(5), 4);
    Curve d = Curve::Flat({{-1, 0}, {0.25f, 0}, {0.75f, 1}, {1, 1}});
    EXPECT_EQ(d.Evaluate(-2), 0);
    EXPECT_EQ(d.Evaluate(0), 0);
    EXPECT_NEAR(d.Evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_EQ(d.Evaluate(0.9f), 1);
    // A curve without keys evaluates to 0.
    EXPECT_EQ(Curve().Evaluate(0.3f), 0);
}

TEST(Curve, SteepTangentsOvershoot) {
    // The first key leaves with slope 5, so halfway the value is 0.5 + 0.125 * 5 = 1.125, above
    // both keys.
    Curve c({{0, 0, 0, 5}, {1, 1, 0, 0}});
    float peak = 0;
    for (float t = 0; t <= 1; t += 0.01f) peak = std::max(peak, c.Evaluate(t));
    EXPECT_GT(peak, 1.0f);
}

}  // namespace
}  // namespace vistel
