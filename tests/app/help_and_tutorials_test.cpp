// The help menu's pages and button colours, its offline notice, and the tutorial hints'
// timing on the game clock (at 1/60 s frames).
#include <gtest/gtest.h>

#include <string>

#include "app/tutorial_canvas_fade.h"
#include "app/ui_help_menu.h"
#include "app/vistel_control.h"
#include "platform/core/object.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "product/vistel_feature.h"
#include "support/engine_fixture.h"
#include "ui/canvas_group_fade.h"

namespace vistel {
namespace {

// Drives the help menu and the tutorial hints through hand-built objects, one fixed frame at a
// time, and reads back which fades are hidden and which colours are set. The hints take their
// conditions from statics of VistelControl (the mode, the found marker, the current feature),
// which the tests write directly in place of a running app. A test sets these, builds its fades
// hidden, lets game time pass and checks both sides of a moment: just before it and just after it.
// Names matter, because started hints are recorded by object name in a static list.
constexpr double k60 = 1.0 / 60;

class HelpTest : public test::EngineTest {
protected:
    // Statics outlive a test: a "DragHint" left in doneTutorials or a mode left set would change
    // the next one. This destructor runs before the base fixture's, so the resets happen while the
    // base is still intact.
    ~HelpTest() override {
        VistelControl::ResetStatics();
        UIHelpMenu::ResetStatics();
        TutorialCanvasFade::ResetStatics();
    }
    // The fade sits on the root and its canvas group on a child; callers add a hint to the same
    // root through gameObject(), so `name` is also the hint's name. The fade is returned hidden,
    // with auto play off before any frame is stepped.
    static CanvasGroupFade* MakeFade(const std::string& name, float duration = 0.25f) {
        Object* root = Object::Create(name);
        auto* group = Object::Create("Group", root)->AddComponent<CanvasGroup>();
        auto* fade = root->AddComponent<CanvasGroupFade>();
        fade->m_group = group;
        fade->duration = duration;
        fade->m_autoPlay = false;
        fade->Hide();
        return fade;
    }
    // Seconds of game time at the phone's frame rate.
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product just under a whole number loses
        // none: 1.25 s gives 75 frames.
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) Step(k60);
    }
};

TEST_F(HelpTest, PagesButtonColoursAndTheOfflineNotice) {
    Object* o = Object::Create("Help");
    auto* help = o->AddComponent<UIHelpMenu>();
    // The position in `fades` is the page number that ShowMenu takes, so ShowMenu(2) opens the
    // third.
    for (int i = 0; i < 3; ++i) help->fades.push_back(MakeFade("Page" + std::to_string(i)));
    help->circImage = Object::Create("Circle", o)->AddComponent<Image>();
    help->onImage = Object::Create("On", o)->AddComponent<Image>();
    help->offImage = Object::Create("Off", o)->AddComponent<Image>();
    help->offlineFade = MakeFade("Offline");
    // The controller's promo layer.
    auto* control = Object::Create("Control")->AddComponent<VistelControl>();
    // Switched off before the first frame; the menu still reads its promoFade, as the promo checks
    // further down show.
    control->SetEnabled(false);
    control->promoFade = MakeFade("Promo");
    ASSERT_EQ(UIHelpMenu::Instance(), help);
    Step(k60);
    EXPECT_TRUE(help->closedMenu);
    EXPECT_TRUE(help->onImage->enabled());
    EXPECT_FALSE(help->offImage->enabled());
    EXPECT_TRUE(help->isWhite) << "closed over the product view";
    EXPECT_EQ(help->circImage->color, Color::White());

    help->ShowMenu(2);
    Run(0.5);
    EXPECT_TRUE(help->fades[0]->Hidden());
    EXPECT_FALSE(help->fades[2]->Hidden());
    EXPECT_FALSE(help->onImage->enabled());
    EXPECT_TRUE(help->offImage->enabled());
    EXPECT_FALSE(help->isWhite) << "open: black";
    EXPECT_EQ(help->offImage->color, Color::Black());

    // Toggling a closed menu opens the first page, whatever was shown last.
    help->ToggleMenu();
    EXPECT_TRUE(help->closedMenu);
    // No frame is stepped between the two toggles, so page 0 is opened while page 2 has had no
    // time to fade out; both must still end up right.
    help->ToggleMenu();
    Run(0.5);
    EXPECT_EQ(help->currentFade, 0);
    EXPECT_FALSE(help->fades[0]->Hidden());
    EXPECT_TRUE(help->fades[2]->Hidden());
    help->CloseMenu();
    Run(0.5);
    EXPECT_TRUE(help->fades[0]->Hidden());
    EXPECT_TRUE(help->isWhite);

    // With the promo layer shown the button is black, closed or not.
    control->promoFade->Show();
    // One frame is enough, though the promo fade lasts 0.25 s: the colour doesn't wait for the
    // fade to finish.
    Step(k60);
    EXPECT_FALSE(help->isWhite);
    EXPECT_EQ(help->circImage->color, Color::Black());
    control->promoFade->Hide();
    Step(k60);
    EXPECT_TRUE(help->isWhite);

    // The offline notice: in, and out again two seconds later.
    help->ShowOffline();
    Run(0.5);
    EXPECT_FALSE(help->offlineFade->Hidden());
    // Brings the time since ShowOffline to 1.75 s, still inside the two seconds; the next run ends
    // at 2.25 s, past them.
    Run(1.25);
    EXPECT_FALSE(help->offlineFade->Hidden());
    Run(0.5);
    EXPECT_TRUE(help->offlineFade->Hidden());
}

TEST_F(HelpTest, AHintWaitsForItsModeWithTheContentFoundAndShowsOncePerRun) {
    VistelControl::didLoadScene = true;
    VistelControl::mode = 1;
    auto makeHint = [&](const std::string& name) {
        CanvasGroupFade* fade = MakeFade(name, 0.25f);
        auto* hint = fade->gameObject()->AddComponent<TutorialCanvasFade>();
        hint->featureId = 2;
        hint->tutorialDelay = 1;
        hint->tutorialDuration = 4;
        return hint;
    };
    TutorialCanvasFade* hint = makeHint("DragHint");
    TutorialCanvasFade* twin = makeHint("DragHint");
    Run(1);
    VistelControl::s_markerFound = true;
    Run(1);
    EXPECT_TRUE(TutorialCanvasFade::doneTutorials.empty()) << "mode 1: not this hint's";

    VistelControl::mode = 2;
    Step(k60);
    // The name is entered in the frame the conditions are met, before the delay has passed. That
    // early entry is what keeps the twin from starting as well.
    ASSERT_EQ(TutorialCanvasFade::doneTutorials, (std::vector<std::string>{"DragHint"}))
        << "two hints of one name share one entry";
    // Counted from the frame of the entry, the checks fall at 0.9 s and 1.1 s, around the 1 s
    // delay, then at 5.1 s and 5.6 s, around the end at 1 + 0.25 + 4 = 5.25 s.
    Run(0.9);
    EXPECT_TRUE(hint->fade->Hidden()) << "still in its delay";
    Run(0.2);
    EXPECT_FALSE(hint->fade->Hidden());
    EXPECT_TRUE(twin->fade->Hidden()) << "only the first of the two is ever shown";
    Run(4);  // the fade-in (0.25 s) and most of the four seconds
    EXPECT_FALSE(hint->fade->Hidden());
    Run(0.5);
    EXPECT_TRUE(hint->fade->Hidden());

    // Back in mode 2 later, in another product: never again in this run.
    VistelControl::mode = 0;
    Step(k60);
    VistelControl::mode = 2;
    // Three seconds is well past the 1 s delay, so a hint that had started again would be visible
    // here.
    Run(3);
    EXPECT_TRUE(hint->fade->Hidden());
    EXPECT_EQ(TutorialCanvasFade::doneTutorials.size(), 1u);
}

// Two hints in one place: the second one's delay ends while the first is still up. The
// first fades out, and only then the second fades in; it still stays its full time.
TEST_F(HelpTest, AHintDueWhileAnotherIsUpWaitsForThatOneToFadeOut) {
    VistelControl::didLoadScene = true;
    VistelControl::s_markerFound = true;
    VistelControl::mode = 0;
    auto makeHint = [&](const std::string& name, int32_t mode, float delay) {
        CanvasGroupFade* fade = MakeFade(name, 0.4f);
        auto* hint = fade->gameObject()->AddComponent<TutorialCanvasFade>();
        hint->featureId = mode;
        hint->tutorialDelay = delay;
        return hint;
    };
    TutorialCanvasFade* turn = makeHint("TurnHint", 0, 2);
    TutorialCanvasFade* pinch = makeHint("PinchHint", 1, 1.5f);
    auto alpha = [](TutorialCanvasFade* h) { return h->fade->m_group->alpha; };
    Run(3);
    ASSERT_FALSE(turn->fade->Hidden());
    // At 3 s the turn hint is fully shown (2 s delay, 0.4 s fade) and would stay until about 6.4
    // s. The pinch hint falls due at 3 + 1.5 = 4.5 s, in the middle of that.
    VistelControl::mode = 1;  // the turn hint stays up for its four seconds
    bool together = false;
    // Alphas are compared in every frame, because an overlap would last only for part of a 0.4 s
    // fade and be gone by the end.
    for (int frame = 0; frame < 60 * 4; ++frame) {
        Step(k60);
        together = together || (alpha(turn) > 0.01f && alpha(pinch) > 0.01f);
    }
    EXPECT_FALSE(together) << "never two hints drawn at once";
    EXPECT_TRUE(turn->fade->Hidden()) << "the turn hint gave way";
    EXPECT_FALSE(pinch->fade->Hidden());
    EXPECT_GT(alpha(pinch), 0.99f);
    // The pinch hint is fully shown at about 4.5 + 0.4 + 0.4 = 5.3 s, so its time ends near 9.3 s.
    // This check is at 9 s; four seconds counted from 4.5 s would already be over.
    Run(2);
    EXPECT_FALSE(pinch->fade->Hidden()) << "its four seconds count from when it is fully shown";
    Run(1);
    EXPECT_TRUE(pinch->fade->Hidden());
    EXPECT_TRUE(turn->fade->Hidden()) << "the turn hint's own end leaves it hidden";
}

TEST_F(HelpTest, AGalleryHintNeedsAFeatureWithAGalleryAndTheSimpleHintShowsEachTime) {
    VistelControl::didLoadScene = true;
    VistelControl::s_markerFound = true;
    VistelControl::mode = 3;
    CanvasGroupFade* fade = MakeFade("SwipeHint");
    auto* hint = fade->gameObject()->AddComponent<TutorialCanvasFade>();
    // Matches the mode set above, so only the gallery condition holds the hint back.
    hint->featureId = 3;
    hint->onlyWithMediaGallery = true;
    auto* feature = Object::Create("Gallery")->AddComponent<VistelFeature>();
    Step(k60);
    EXPECT_TRUE(TutorialCanvasFade::doneTutorials.empty()) << "no current feature";
    VistelControl::currentFeature = feature;
    Step(k60);
    EXPECT_TRUE(TutorialCanvasFade::doneTutorials.empty()) << "a feature without a gallery";
    feature->mediaGallery = "slides";
    Step(k60);
    EXPECT_EQ(TutorialCanvasFade::doneTutorials.size(), 1u);
    // One frame into a 0.25 s fade, Hidden() is already false: it tells that a fade-in has begun,
    // not that it is complete.
    EXPECT_FALSE(hint->fade->Hidden()) << "no delay: it fades in at once";

    // The simple hint: hidden at once, then its delay after the content is found.
    VistelControl::s_markerFound = false;
    // The second round uses the same name again, which would keep a TutorialCanvasFade from
    // showing.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CanvasGroupFade* simple = MakeFade("TapHint");
        // Shown first, so that the hidden state checked a frame later is the component's own
        // doing.
        simple->Show();
        simple->gameObject()->AddComponent<TutorialSimpleFade>();
        Step(k60);
        EXPECT_TRUE(simple->Hidden());
        Run(2);
        EXPECT_TRUE(simple->Hidden()) << "waits for the content";
        VistelControl::s_markerFound = true;
        // From the marker on, the checks fall at 0.4 s and 0.6 s around the appearance, and at 3.8
        // s and 4.2 s around the end.
        Run(0.4);
        EXPECT_TRUE(simple->Hidden());
        Run(0.2);
        EXPECT_FALSE(simple->Hidden());
        Run(3.2);
        EXPECT_FALSE(simple->Hidden());
        Run(0.4);
        EXPECT_TRUE(simple->Hidden());
        // Without this the next round would start with the content found and fail its waiting
        // check.
        VistelControl::s_markerFound = false;
    }
}

}  // namespace
}  // namespace vistel
