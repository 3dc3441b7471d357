// Engine conventions on top of glm, and transform placement through the hierarchy.

#include <gtest/gtest.h>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "support/engine_fixture.h"

namespace vistel::test {
namespace {

// Compares component by component, so a failure names the axis that is off.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, EulerAppliesZThenXThenY) {
    // Yaw 90 turns forward to the right; pitch 90 turns forward down; roll turns up to the left.
    ExpectNear(math::Euler({0, 90, 0}) * kForward, kRight);
    ExpectNear(math::Euler({90, 0, 0}) * kForward, {0, -1, 0});
    ExpectNear(math::Euler({0, 0, 90}) * kUp, {-1, 0, 0});
    // Order: roll first, then pitch, then yaw.
    Quat q = math::Euler({30, 40, 50});
    // Quaternion products act on a vector from right to left, so the roll of 50 on the right is
    // applied first. Both axes are compared because roll turns about forward and leaves forward
    // itself unchanged: only up can show it.
    Quat manual = math::AngleAxis(40, kUp) * math::AngleAxis(30, kRight) * math::AngleAxis(50, kForward);
    ExpectNear(q * kForward, manual * kForward);
    ExpectNear(q * kUp, manual * kUp);
}

TEST(Math, EulerReadBackRoundTrips) {
    for (Vec3 e : {Vec3(10, 20, 30), Vec3(350, 200, 5), Vec3(0, 270, 0), Vec3(89, 0, 0)}) {
        Quat q = math::Euler(e);
        // Different angle triples can describe the same rotation, so the test does not compare the
        // angles read back. It builds a rotation from them and compares where both send forward
        // and up.
        Quat back = math::Euler(math::EulerAngles(q));
        ExpectNear(back * kForward, q * kForward);
        ExpectNear(back * kUp, q * kUp);
    }
    Vec3 e = math::EulerAngles(math::Euler({0, -90, 0}));
    // A negative yaw reads back as its positive equivalent: -90 + 360 = 270.
    EXPECT_NEAR(e.y, 270, 1e-3);
}

TEST(Math, LookRotationAndSignedAngle) {
    // The direction is not of unit length, so the result must not depend on its length. It is
    // horizontal, which is why up stays up.
    Quat q = math::LookRotation({1, 0, 1});
    ExpectNear(q * kForward, glm::normalize(Vec3(1, 0, 1)));
    ExpectNear(q * kUp, kUp);
    EXPECT_NEAR(math::SignedAngle(kForward, kRight, kUp), 90, 1e-4);
    // Swapping the two vectors flips the sign: from forward to right about up is positive.
    EXPECT_NEAR(math::SignedAngle(kRight, kForward, kUp), -90, 1e-4);
}

// Halves go to the even neighbour: 0.5 gives 0 and 2.5 gives 2, where rounding away from zero
// would give 1 and 3.
TEST(Math, RoundHalfEven) {
    EXPECT_EQ(math::RoundHalfEven(0.5f), 0);
    EXPECT_EQ(math::RoundHalfEven(1.5f), 2);
    EXPECT_EQ(math::RoundHalfEven(2.5f), 2);
    EXPECT_EQ(math::RoundHalfEven(-1.5f), -2);
}

class Placement : public EngineTest {};

TEST_F(Placement, SetParentKeepsWorldOrLocalValues) {
    Object* p = Object::Create("P");
    p->transform().SetLocalPosition({10, 0, 0});
    p->transform().SetLocalEulerAngles({0, 90, 0});
    p->transform().SetLocalScale({2, 2, 2});
    Object* c = Object::Create("C");
    c->transform().SetLocalPosition({0, 0, 1});

    // Passing true keeps the world placement, so the local values are recomputed: under a parent
    // scaled by 2, a world scale of 1 needs a local scale of 0.5.
    c->transform().SetParent(&p->transform(), true);
    ExpectNear(c->transform().position(), {0, 0, 1});
    ExpectNear(c->transform().lossyScale(), {1, 1, 1});

    Object* d = Object::Create("D");
    d->transform().SetLocalPosition({0, 0, 1});
    // Passing false keeps the local values and lets the world placement change: 1 forward becomes
    // 2 along +x, and 10 + 2 = 12.
    d->transform().SetParent(&p->transform(), false);
    ExpectNear(d->transform().localPosition(), {0, 0, 1});
    ExpectNear(d->transform().position(), {12, 0, 0});  // forward of P is +x, scaled by 2
    ExpectNear(d->transform().forward(), kRight);
    ExpectNear(p->transform().InverseTransformPoint(d->transform().position()), {0, 0, 1});
}

TEST_F(Placement, FindChildBySiblingOrderAndPath) {
    Object* root = Object::Create("Root");
    Object* a = Object::Create("A", root);
    Object* b = Object::Create("B", root);
    Object::Create("Leaf", b);
    EXPECT_EQ(root->transform().Find("B/Leaf")->gameObject()->name(), "Leaf");
    EXPECT_EQ(root->transform().Find("Missing"), nullptr);
    // B moves from index 1 to 0, which pushes A from 0 to 1.
    b->transform().SetAsFirstSibling();
    EXPECT_EQ(root->transform().GetChild(0)->gameObject(), b);
    EXPECT_EQ(a->transform().GetSiblingIndex(), 1);
    EXPECT_EQ(Find("Root/B/Leaf")->Path(), "Root/B/Leaf");
}

}  // namespace
}  // namespace vistel::test
