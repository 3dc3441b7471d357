// State machine parameters and the tracks they drive.

#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "support/engine_fixture.h"

namespace vistel::test {
namespace {

// Opens the door half way in the frame's updates.
class Opener : public Component {
    VISTEL_COMPONENT(Opener)
public:
    // Must be set before the first frame, since Update uses it without a check.
    Animator* animator = nullptr;

protected:
    void Update() override { animator->SetFloat("open", 0.5f); }
};

// Gives each test a door object whose animator has one parameter of every kind.
class AnimatorTest : public EngineTest {
protected:
    Animator* Make() {
        Object* o = Object::Create("Door");
        auto* a = o->AddComponent<Animator>();
        // The values after the type are the float, integer and bool defaults in that order, so
        // "step" fills the fourth place and "lit" the fifth.
        a->parameters = {{"open", Animator::ParameterType::Float, 0.25f},
                         {"step", Animator::ParameterType::Int, 0, 3},
                         {"lit", Animator::ParameterType::Bool, 0, 0, true},
                         {"knock", Animator::ParameterType::Trigger}};
        return a;
    }
};

TEST_F(AnimatorTest, ParametersStartAtTheirDefaultsAndReadBackAsWritten) {
    Animator* a = Make();
    EXPECT_EQ(a->GetFloat("open"), 0.25f);
    EXPECT_EQ(a->GetInteger("step"), 3);
    EXPECT_TRUE(a->GetBool("lit"));
    EXPECT_FALSE(a->GetTrigger("knock"));
    // Not a round number, so the exact comparison below shows the value is stored without change.
    a->SetFloat("open", 0.1f + 0.2f);
    a->SetInteger("step", -7);
    a->SetBool("lit", false);
    a->SetTrigger("knock");
    EXPECT_EQ(a->GetFloat("open"), 0.1f + 0.2f);
    EXPECT_EQ(a->GetInteger("step"), -7);
    EXPECT_FALSE(a->GetBool("lit"));
    EXPECT_TRUE(a->GetTrigger("knock")) << "a trigger stays set";
    Step();
    EXPECT_TRUE(a->GetTrigger("knock"));
    // Neither reading a trigger nor a passing frame clears it; here it takes this call.
    a->ResetTrigger("knock");
    EXPECT_FALSE(a->GetTrigger("knock"));
    EXPECT_TRUE(logs->Texts().empty());
}

TEST_F(AnimatorTest, UnknownParametersAndOtherKindsAreNamedAndLeftAlone) {
    Animator* a = Make();
    a->SetFloat("speed", 2);
    a->SetBool("open", true);
    EXPECT_EQ(a->GetFloat("open"), 0.25f);
    // A read of the wrong kind does not convert the stored 0.25.
    EXPECT_EQ(a->GetInteger("open"), 0) << "the kind's default";
    EXPECT_FALSE(a->HasParameter("speed"));
    EXPECT_TRUE(logs->Has(LogType::Warning, "Animator.SetFloat: Animator(Door) has no parameter 'speed'"));
    EXPECT_TRUE(logs->Has(LogType::Warning, "Animator.SetBool: parameter 'open' of Animator(Door) is a float"));
}

TEST_F(AnimatorTest, TracksPlaceTheObjectFromTheirParameterInTheSameFrame) {
    Animator* a = Make();
    a->tracks = {{"open", Animator::Property::LocalEulerAngles, {0, 0, 0}, {0, 90, 0}},
                 {"open", Animator::Property::LocalPosition, {0, 0, 0}, {2, 0, 0}, Curve::EaseInOut()}};
    // Set in an update, shown after all of them.
    Object::Create("Hand")->AddComponent<Opener>()->animator = a;
    // One frame is enough: the parameter goes from 0.25 to 0.5 in the updates and the tracks are
    // applied after them. Half of 90 degrees is 45; the default would have given 22.5.
    Step();
    EXPECT_NEAR(glm::length(a->transform()->forward() - math::AngleAxis(45, kUp) * kForward), 0, 1e-5f);
    // Ease-in-out at 0.5 is 3 * 0.25 - 2 * 0.125 = 0.5, so x is half of 2.
    EXPECT_EQ(a->transform()->localPosition(), Vec3(1, 0, 0));
}

}  // namespace
}  // namespace vistel::test
