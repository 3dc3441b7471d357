// The scale fade: the canvas fade's timing on a uniform scale, without its state keeping.

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"
#include "support/engine_fixture.h"
#include "ui/canvas_group_scale.h"

namespace vistel::test {
namespace {

// Fades a transform's uniform scale between 0.5 and 2 on a stepped clock and checks the value
// after chosen frames. Make wires the scale component on one object to the transform of another,
// so switching the component's object off leaves the scaled one alone. Each test then takes one
// frame to get the first run, with its start rules, out of the way before it asks for a fade
// itself.
class ScaleTest : public EngineTest {
protected:
    static constexpr double kFixed = 0.02;
    // Built inactive so the scene values are in place when it first runs.
    CanvasGroupScale* Make(bool hiddenOnStart, bool autoPlay) {
        Object* o = Object::Create("Popup");
        rect = o->AddComponent<RectTransform>();
        // Differs from both limits, 0.5 and 2, so an untouched scale can be told from a hidden or
        // a shown one.
        rect->SetLocalScale({1.1f, 1.1f, 1.1f});
        holder = Object::Create("Scaler");
        holder->SetActive(false);
        scale = holder->AddComponent<CanvasGroupScale>();
        scale->m_group = rect;
        // Five fixed steps of 0.02 s, well within the 100 frames that Run allows.
        scale->duration = 0.1f;
        scale->m_minScale = 0.5f;
        scale->m_maxScale = 2;
        scale->m_hiddenOnStart = hiddenOnStart;
        scale->m_autoPlay = autoPlay;
        holder->SetActive(true);
        return scale;
    }
    float S() const { return rect->localScale().x; }
    bool Uniform() const { return rect->localScale() == Vec3(S(), S(), S()); }
    void Run() {
        // The frame limit keeps a fade that never ends from hanging the test. Run reports nothing
        // itself, so the checks after it have to catch that.
        for (int i = 0; i < 100 && scale->Busy(); ++i) Step(kFixed);
    }
    RectTransform* rect = nullptr;
    Object* holder = nullptr;
    CanvasGroupScale* scale = nullptr;
};

TEST_F(ScaleTest, FirstRunHidesThenTogglesIn) {
    Make(true, true);
    EXPECT_EQ(S(), 1.1f) << "nothing before the first run";
    Step(kFixed);
    EXPECT_FALSE(scale->Hidden());
    EXPECT_TRUE(scale->Busy());
    Run();
    EXPECT_EQ(S(), 2);
    EXPECT_TRUE(Uniform());
}

TEST_F(ScaleTest, FadeOutEndsAtTheMinimumStillShown) {
    Make(false, false);
    Step(kFixed);
    scale->FadeOut();
    EXPECT_TRUE(scale->Hidden());
    EXPECT_EQ(S(), 1.1f) << "the first step starts from the current x scale";
    Step(kFixed);
    EXPECT_LT(S(), 1.1f);
    EXPECT_GT(S(), 0.5f);
    Run();
    EXPECT_EQ(S(), 0.5f);
    EXPECT_TRUE(rect->gameObject()->activeSelf());
    EXPECT_TRUE(Uniform());
}

// A pop-up whose feature is left while the list covers the product: its object is off.
TEST_F(ScaleTest, AFadeAskedWhileSwitchedOffFromAboveTakesEffectAtOnce) {
    Make(false, false);
    Step(kFixed);
    Object* parent = Object::Create("Feature");
    holder->transform().SetParent(&parent->transform());
    scale->FadeIn();
    Step(kFixed);
    ASSERT_TRUE(scale->Busy());
    // Only the parent is switched off: the holder's own flag stays on, yet it is inactive in the
    // hierarchy.
    parent->SetActive(false);
    scale->FadeOut();
    EXPECT_TRUE(scale->Hidden());
    EXPECT_FALSE(scale->Busy());
    EXPECT_EQ(S(), 0.5f);
    parent->SetActive(true);
    // Ten steps are 0.2 s, twice the duration, so a fade that resumed would show in the scale.
    Steps(10, kFixed);
    EXPECT_EQ(S(), 0.5f) << "nothing left running to change it";
    scale->FadeIn();
    Run();
    EXPECT_EQ(S(), 2);
}

TEST_F(ScaleTest, ShowDuringAFadeIsOverwrittenByTheRunningFade) {
    Make(true, false);
    Step(kFixed);
    ASSERT_EQ(S(), 0.5f);
    scale->FadeIn();
    Steps(2, kFixed);
    scale->Show();
    EXPECT_EQ(S(), 2) << "set at once";
    EXPECT_TRUE(scale->Busy()) << "but the fade goes on";
    Step(kFixed);
    EXPECT_LT(S(), 2) << "and writes its own value again";
    Run();
    EXPECT_EQ(S(), 2);
}

TEST_F(ScaleTest, DelayOnTheGameClockAndShortFramesDoNotAdvance) {
    Make(true, false);
    Step(kFixed);
    scale->FadeIn(0.1f);
    // Four steps make 0.08 s of the 0.1 s delay; the two after them reach 0.12 s, past its end.
    Steps(4, kFixed);
    EXPECT_EQ(S(), 0.5f) << "still in the delay";
    Steps(2, kFixed);
    const float at = S();
    Step(0.01);
    EXPECT_EQ(S(), at) << "no fixed step in a 0.01 s frame";
    Run();
    EXPECT_EQ(S(), 2);
}

TEST_F(ScaleTest, SwitchedOffItForgetsItsFade) {
    Make(true, false);
    Step(kFixed);
    scale->FadeIn();
    Steps(2, kFixed);
    const float at = S();
    holder->SetActive(false);
    holder->SetActive(true);
    Steps(10, kFixed);
    EXPECT_EQ(S(), at) << "no state re-applied and the routine is not resumed";
    scale->FadeOut(0);
    Run();
    EXPECT_EQ(S(), 0.5f);
}

TEST_F(ScaleTest, InstantWithZeroDuration) {
    Make(false, false);
    Step(kFixed);
    scale->duration = 0;
    scale->FadeIn();
    // No frame is stepped in between, so the end value has to be written within the call.
    EXPECT_EQ(S(), 2);
    EXPECT_FALSE(scale->Busy());
}

}  // namespace
}  // namespace vistel::test
