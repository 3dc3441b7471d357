// The canvas fade: requested state, input blocking, the synchronous first step,
// fixed-step pacing from the clock, interruptions and the enabling rules.

#include <gtest/gtest.h>

#include "fade_fixture.h"

namespace vistel::test {
namespace {

// Drives CanvasGroupFade on a stepped game clock and compares the group's alpha, its input state,
// the requested state and the callback counts. A test first calls MakeFade, whose lambda sets the
// component's fields, then requests a state and moves time on with Step, Steps or RunFade. Checks
// placed before the next step cover what the request does inside the call itself. The
// parameterised tests cover the first enabling and instant fades, the others timing, interruption,
// inactive objects and calls from callbacks.
struct FirstEnableCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    bool hiddenOnStart, autoPlay;
    // right after the first enabling
    bool groupOn, hidden, busy;
    float alpha;
    // after the fade (if any) has run
    float endAlpha;
    bool endGroupOn, endInput;
    // How often OnShow and OnHide have run by the end.
    int shows, hides;
};
// gtest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const FirstEnableCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface only adds GetParam, which suits a fixture that already derives from the gtest
// base class.
class FirstEnable : public FadeTest, public ::testing::WithParamInterface<FirstEnableCase> {};

// The group starts shown: alpha 0.6, interactable.
TEST_P(FirstEnable, AppliesHiddenOnStartThenAutoPlay) {
    const FirstEnableCase& c = GetParam();
    // The final false leaves the holder inactive, so the alpha can be set before SetActive
    // triggers the first enabling.
    MakeFade([&](CanvasGroupFade& f) {
        f.m_hiddenOnStart = c.hiddenOnStart;
        f.m_autoPlay = c.autoPlay;
    }, false);
    // Neither 0 nor 1, so an untouched alpha can be told from one that was snapped to an end.
    group->alpha = 0.6f;
    holder->SetActive(true);
    EXPECT_EQ(GroupOn(), c.groupOn);
    EXPECT_EQ(fade->Hidden(), c.hidden);
    EXPECT_EQ(fade->Busy(), c.busy);
    EXPECT_FLOAT_EQ(group->alpha, c.alpha);
    RunFade();
    EXPECT_FALSE(fade->Busy());
    // Compared exactly: a finished fade has to land on its target, not merely near it.
    EXPECT_EQ(group->alpha, c.endAlpha);
    EXPECT_EQ(GroupOn(), c.endGroupOn);
    EXPECT_EQ(TakesInput(), c.endInput);
    EXPECT_EQ(shows, c.shows);
    EXPECT_EQ(hides, c.hides);
}

// Hiding on start comes first and auto play then toggles the requested state. With both set, the
// group is hidden at alpha 0 and the toggle fades it in, giving one show. With auto play alone the
// group counts as shown, so the toggle fades it out from 0.6, giving one hide.
INSTANTIATE_TEST_SUITE_P(
    Fade, FirstEnable,
    ::testing::Values(
        FirstEnableCase{"HiddenOnStartWithAutoPlayHidesThenFadesIn", true, true, true, false, true, 0, 1, true, true, 1, 0},
        FirstEnableCase{"HiddenOnStartAloneStaysHidden", true, false, false, true, false, 0, 0, false, false, 0, 0},
        FirstEnableCase{"AutoPlayAloneFadesOutFromTheCurrentAlpha", false, true, true, true, true, 0.6f, 0, false, false, 0, 1},
        FirstEnableCase{"NeitherChangesNothing", false, false, true, false, false, 0.6f, 0.6f, true, true, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class InstantFadeOut : public FadeTest, public ::testing::WithParamInterface<float> {};

TEST_P(InstantFadeOut, EverythingHappensInsideTheCall) {
    MakeFade([&](CanvasGroupFade& f) { f.duration = GetParam(); });
    bool hiddenSeenInHandler = false;
    // Reads the state from inside the callback, which shows that the group is already off and the
    // fade no longer busy when OnHide runs.
    fade->OnHide.Add([&] { hiddenSeenInHandler = !GroupOn() && group->alpha == 0 && !fade->Busy(); });
    fade->FadeOut();
    // No step has been taken, so all of this happened within FadeOut.
    EXPECT_EQ(hides, 1);
    EXPECT_TRUE(hiddenSeenInHandler) << "the end actions ran before the callback";
    EXPECT_FALSE(TakesInput());
    EXPECT_FALSE(fade->Busy());
    EXPECT_EQ(shows, 0);
}

// A negative duration is treated like zero.
INSTANTIATE_TEST_SUITE_P(Fade, InstantFadeOut, ::testing::Values(0.0f, -1.0f));

TEST_F(FadeTest, DelayedFadeInWaitsOnTheGameClockAndGivesInputAtTheEnd) {
    MakeFade([](CanvasGroupFade& f) { f.m_hiddenOnStart = true; });
    ASSERT_TRUE(fade->Hidden());
    fade->FadeIn(2);
    EXPECT_TRUE(GroupOn()) << "switched on at once, before the delay";
    EXPECT_FALSE(fade->Hidden());
    EXPECT_TRUE(fade->Busy());
    const double start = Time::time();
    // Steps only while the next step would still end before the delay does; 1e-9 absorbs the
    // rounding of the summed steps. With steps of 0.02 s the last check falls at 1.98 s.
    while (Time::time() + kFixed < start + 2 - 1e-9) {
        Step(kFixed);
        ASSERT_EQ(group->alpha, 0) << "still waiting at " << Time::time();
        ASSERT_FALSE(TakesInput());
    }
    RunFade();
    EXPECT_GT(Time::time(), start + 2);
    EXPECT_EQ(group->alpha, 1);
    EXPECT_TRUE(TakesInput());
    EXPECT_EQ(shows, 1);
}

TEST_F(FadeTest, AlphaComesFromTheElapsedClockNotTheStepCount) {
    // A linear curve over 0.5 s makes the expected alpha simply elapsed / 0.5, so 0.1 s gives 0.2.
    MakeFade([](CanvasGroupFade& f) {
        f.m_hiddenOnStart = true;
        f.duration = 0.5f;
        f.m_curve = Curve::Linear();
    });
    fade->FadeIn();
    const double start = Time::time();
    // Frames of varied length: one, two or three fixed steps each.
    for (double dt : {0.02, 0.05, 0.02, 0.07, 0.04}) {
        Step(dt);
        // Measured on the fixed clock, because the alpha changes in fixed steps and may lag behind
        // the frame's own time.
        const double elapsed = Time::fixedTime() - start;
        EXPECT_NEAR(group->alpha, elapsed / 0.5, 1e-5) << "after the last fixed step of a " << dt << " s frame";
    }
    // The frames add up to 0.20 s of a 0.5 s fade.
    EXPECT_TRUE(fade->Busy());
}

// At 60 frames a second the clocks never stand exactly on the fade's end: a one-second
// fade still ends in the frame whose clock reaches one second.
TEST_F(FadeTest, AOneSecondFadeAtSixtyFramesASecondEndsAfterSixtyFrames) {
    MakeFade([](CanvasGroupFade& f) {
        f.m_hiddenOnStart = true;
        f.duration = 1;
    });
    fade->FadeIn();
    int frames = 0;
    // The limit ends the loop, and fails the count below, if the fade never finishes.
    while (fade->Busy() && frames < 100) {
        Step(1.0 / 60);
        ++frames;
    }
    // 59 frames make about 0.983 s and 60 make 1 s up to rounding, so a comparison without
    // tolerance could slip to frame 61.
    EXPECT_EQ(frames, 60);
    EXPECT_EQ(group->alpha, 1);
    EXPECT_EQ(shows, 1);
}

TEST_F(FadeTest, FramesShorterThanTheFixedStepDoNotAdvance) {
    MakeFade([](CanvasGroupFade& f) { f.m_hiddenOnStart = true; });
    Step(kFixed);
    fade->FadeIn();
    Step(kFixed);
    const float before = group->alpha;
    // With an alpha still at 0, the equality checks below could pass without any fade running.
    ASSERT_GT(before, 0);
    for (int i = 0; i < 3; ++i) {
        Step(0.005);  // 0.015 s in all, less than one fixed step
        EXPECT_EQ(group->alpha, before);
    }
    // Brings the sum to 0.020 s, a whole fixed step.
    Step(0.005);
    EXPECT_GT(group->alpha, before) << "the fourth frame completes a fixed step";
}

TEST_F(FadeTest, FadeOutHalfWayThroughAFadeInRunsAFullDurationFromThere) {
    MakeFade([](CanvasGroupFade& f) {
        f.m_hiddenOnStart = true;
        f.duration = 0.2f;
    });
    fade->FadeIn();
    // Five fixed steps are about 0.1 s, half of the 0.2 s duration.
    Steps(5, kFixed);
    const float partial = group->alpha;
    ASSERT_GT(partial, 0);
    ASSERT_LT(partial, 1);
    fade->FadeOut();
    EXPECT_FALSE(TakesInput()) << "blocked at once";
    EXPECT_EQ(group->alpha, partial) << "starts from where the fade-in was";
    const double start = Time::time();
    RunFade();
    // Only part of the alpha range is left, yet the time is not shortened in proportion.
    EXPECT_GE(Time::fixedTime() - start, 0.2 - 1e-6) << "a whole duration";
    EXPECT_EQ(group->alpha, 0);
    EXPECT_FALSE(GroupOn());
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(shows, 0) << "the interrupted fade-in never ends";
}

TEST_F(FadeTest, ShowDuringAFadeCutsItShort) {
    MakeFade([](CanvasGroupFade& f) { f.m_hiddenOnStart = true; });
    fade->FadeIn();
    Steps(2, kFixed);
    // Changed while the fade runs, to show that Show uses the current maximum.
    fade->m_maxAlpha = 0.9f;
    fade->Show();
    EXPECT_EQ(group->alpha, 0.9f);
    EXPECT_FALSE(fade->Busy());
    EXPECT_TRUE(TakesInput());
    // Gives a routine that was not really stopped the time to overwrite the alpha.
    Steps(10, kFixed);
    EXPECT_EQ(group->alpha, 0.9f) << "the stopped fade writes nothing more";
    // Neither the stopped fade nor Show itself runs the callback.
    EXPECT_EQ(shows, 0);
}

TEST_F(FadeTest, ToggleFollowsTheRequestedStateNotTheAlpha) {
    MakeFade();
    fade->ToggleFade();
    EXPECT_TRUE(fade->Hidden());
    // One step leaves the alpha near 1, where a toggle that judged by alpha would ask for hiding
    // again.
    Step(kFixed);
    fade->ToggleFade();
    EXPECT_FALSE(fade->Hidden()) << "reversed though the alpha is still near 1";
    RunFade();
    EXPECT_EQ(group->alpha, 1);
    EXPECT_EQ(shows, 1);
    // The reversed fade-out never reached its end, so only the fade-in reports.
    EXPECT_EQ(hides, 0);
}

TEST_F(FadeTest, RequestsWhileInactiveApplyAtOnceOnTheNextEnabling) {
    MakeFade();
    holder->SetActive(false);
    // An inactive object runs no fade, so the request is only remembered. The enabling below then
    // jumps to its end state.
    fade->FadeOut();
    EXPECT_TRUE(GroupOn()) << "nothing animated";
    EXPECT_FALSE(fade->Busy());
    Steps(10, kFixed);
    EXPECT_EQ(group->alpha, 1);
    holder->SetActive(true);
    EXPECT_FALSE(GroupOn());
    EXPECT_EQ(group->alpha, 0);
    EXPECT_EQ(hides, 0) << "snapping runs no callback";
}

TEST_F(FadeTest, AFadeOutBeforeTheFirstEnablingMakesItFadeIn) {
    MakeFade([](CanvasGroupFade& f) { f.m_autoPlay = true; }, false);
    // Records a hidden state before auto play has run, so the toggle at enabling turns it into a
    // fade-in.
    fade->FadeOut();
    holder->SetActive(true);
    EXPECT_FALSE(fade->Hidden()) << "the toggle read the requested hide and faded in";
    EXPECT_TRUE(fade->Busy());
    RunFade();
    EXPECT_EQ(shows, 1);
}

TEST_F(FadeTest, SwitchedOffMidFadeSnapsWhenEnabledAgain) {
    MakeFade();
    fade->FadeOut();
    Steps(2, kFixed);
    holder->SetActive(false);  // ends the routine
    // The end actions have not run, so the group stays on until the next enabling.
    EXPECT_TRUE(GroupOn());
    holder->SetActive(true);
    EXPECT_FALSE(GroupOn());
    EXPECT_EQ(group->alpha, 0);
    EXPECT_FALSE(fade->Busy());
    Steps(10, kFixed);
    // The later frames show that the cut-off fade neither resumes nor reports late.
    EXPECT_EQ(hides, 0);
}

TEST_F(FadeTest, OvershootingCurveNeverPassesTheTarget) {
    MakeFade([](CanvasGroupFade& f) {
        f.m_hiddenOnStart = true;
        f.m_maxAlpha = 0.8f;
        f.m_curve = Curve({{0, 0, 0, 4}, {1, 1, -2, 0}});  // rises past 1 and comes back down
    });
    // Makes sure the curve really overshoots, or the limit checked below would prove nothing.
    ASSERT_GT(fade->m_curve.Evaluate(0.7f), 1);
    fade->FadeIn();
    float highest = 0;
    while (fade->Busy()) {
        Step(kFixed);
        // Sampled after each step, since the overshoot comes midway and the final alpha would not
        // show it.
        highest = std::max(highest, group->alpha);
    }
    EXPECT_LE(highest, 0.8f);
    EXPECT_EQ(group->alpha, 0.8f);
}

TEST_F(FadeTest, OneFadeAtATime) {
    MakeFade([](CanvasGroupFade& f) { f.m_hiddenOnStart = true; });
    fade->FadeIn();
    // The second request replaces the first, delay included, so there is one routine and later one
    // OnShow.
    fade->FadeIn(1);
    EXPECT_EQ(fade->RunningRoutineCount(), 1u);
    RunFade();
    EXPECT_EQ(shows, 1);
}

TEST_F(FadeTest, ACallbackMayAskForTheNextStateAtOnce) {
    MakeFade([](CanvasGroupFade& f) { f.m_hiddenOnStart = true; });
    // Starts a new fade while the finished one is still reporting, so ending the first must not
    // clear the second.
    fade->OnShow.Add([this] { fade->FadeOut(); });
    fade->FadeIn();
    // One call sees both fades through, because the fade-out is requested before the fade-in's end
    // returns.
    RunFade();
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(hides, 1);
    EXPECT_TRUE(fade->Hidden());
    EXPECT_FALSE(GroupOn());
}

TEST_F(FadeTest, ScenesCallItByName) {
    MakeFade();
    // The method is looked up by its text, so renaming it in the class would break such callers
    // without a compile error.
    EXPECT_TRUE(holder->SendMessage("FadeOut", 0.5));
    EXPECT_TRUE(fade->Hidden());
    EXPECT_TRUE(holder->SendMessage("ResetToInitialState"));
    EXPECT_FALSE(fade->Hidden());
    // Reached without a step: the reset applies the initial shown state at once.
    EXPECT_EQ(group->alpha, 1);
}

TEST_F(FadeTest, MissingGroupIsReportedNotFollowed) {
    MakeFade([](CanvasGroupFade& f) { f.m_group = nullptr; });
    fade->FadeOut();
    fade->Show();
    // The message names the method called and the object, so each entry point has to report for
    // itself.
    EXPECT_TRUE(logs->Has(LogType::Error, "CanvasGroupFade.FadeOut: 'Fader' has no canvas group"));
    EXPECT_TRUE(logs->Has(LogType::Error, "CanvasGroupFade.Show: 'Fader' has no canvas group"));
    // A refused request leaves the requested state as it was.
    EXPECT_FALSE(fade->Hidden());
    EXPECT_FALSE(fade->Busy());
}

}  // namespace
}  // namespace vistel::test
