// The components that decide when fades are shown: distance, screen ratio, screen
// orientation, and an object kept in step with a fade.

#include <gtest/gtest.h>

#include "fade_fixture.h"
#include "platform/input/screen.h"
#include "ui/canvas_distance_fade.h"
#include "ui/canvas_fade_device_orientation.h"
#include "ui/canvas_group_fade_enabled.h"
#include "ui/device_orientation_toggle.h"

namespace vistel::test {
namespace {

// Puts components that react to distance, screen size, orientation or a fade's state through a
// change and checks the result a frame later. Distance and orientation toggling run from case
// tables, where each row becomes a test of its own. Tests that need a fade get it from MakeFade
// and read its state, its group or the hide and show counters. Screen holds its values in statics,
// so the fixtures that use it reset them before each test.
struct DistanceCase {
    const char* name;
    bool inverted, startHidden;
    float distance;
    bool hidden;
};
// GoogleTest finds this overload by argument lookup and prints the row's name in messages, where
// it would otherwise dump the struct's bytes.
void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.name; }

class Distance : public FadeTest, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(Distance, ShowsNearHidesFarKeepsAtTheThreshold) {
    const DistanceCase& c = GetParam();
    MakeFade([&](CanvasGroupFade& f) {
        f.duration = 0;
        f.m_hiddenOnStart = c.startHidden;
    });
    Object* origin = Object::Create("Origin");
    origin->transform().SetPosition({1, 2, 3});
    Object* viewer = Object::Create("Viewer");
    auto* d = viewer->AddComponent<CanvasDistanceFade>();
    d->m_fade = fade;
    d->m_origin = &origin->transform();
    d->m_inverted = c.inverted;
    // The offset from the origin is on z alone, so c.distance is the whole distance. For the
    // threshold rows 3 + 4 = 7 is exact in float, and the squared distance is exactly 16.
    viewer->transform().SetPosition({1, 2, 3 + c.distance});
    Step();
    EXPECT_EQ(d->m_distSqr, 16);
    EXPECT_EQ(fade->Hidden(), c.hidden);
    // The two counters are summed, so a wrong extra call in either direction fails too. NearShows
    // starts hidden and ends shown with a count of 1, which means the hiding at the start must not
    // raise an event.
    EXPECT_EQ(hides + shows, c.hidden == c.startHidden ? 0 : 1) << "a call only when the state differs";
}

// The distances lie on both sides of the limit: 3.9 squared is 15.21 and 4.1 squared is 16.81,
// against 16. Equality changes nothing, which takes two rows to prove, one per starting state. The
// last argument turns each name into a test name suffix, so names must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Drivers, Distance,
    ::testing::Values(DistanceCase{"NearShows", false, true, 3.9f, false},
                      DistanceCase{"FarHides", false, false, 4.1f, true},
                      DistanceCase{"AtTheThresholdKeepsShown", false, false, 4, false},
                      DistanceCase{"AtTheThresholdKeepsHidden", false, true, 4, true},
                      DistanceCase{"NearAlreadyShownCallsNothing", false, false, 1, false},
                      DistanceCase{"InvertedFarShows", true, true, 4.1f, false},
                      DistanceCase{"InvertedNearHides", true, false, 3.9f, true}),
    [](const auto& info) { return std::string(info.param.name); });

class Orientation : public FadeTest {
protected:
    // GoogleTest builds a new fixture for each test, so a size set by one test does not reach the
    // next.
    Orientation() { Screen::ResetStatics(); }
};

TEST_F(Orientation, RatioDecidesBetweenPortraitAndLandscapeFades) {
    MakeFade([](CanvasGroupFade& f) { f.duration = 0; });
    // The second MakeFade overwrites fade and group, so the first pair is kept in locals.
    CanvasGroupFade* portrait = fade;
    CanvasGroup* portraitGroup = group;
    MakeFade([](CanvasGroupFade& f) { f.duration = 0; });
    CanvasGroupFade* landscape = fade;
    auto* driver = Object::Create("Driver")->AddComponent<CanvasFadeDeviceOrientation>();
    driver->portraitCanvases = {portrait};
    driver->landscapeCanvases = {landscape};
    Screen::SetSize(500, 500);
    Step();
    EXPECT_FALSE(portrait->Hidden());
    EXPECT_TRUE(landscape->Hidden());
    EXPECT_TRUE(logs->Texts().empty()) << "a square screen is portrait";
    // One pixel wider than high is enough to count as landscape.
    Screen::SetSize(501, 500);
    Step();
    EXPECT_TRUE(logs->Has(LogType::Log, "CanvasFadeDeviceOrientation : landscape"));
    EXPECT_TRUE(portrait->Hidden());
    EXPECT_FALSE(landscape->Hidden());
    EXPECT_FALSE(portraitGroup->gameObject()->activeSelf());
    Step();
    EXPECT_EQ(logs->Count("CanvasFadeDeviceOrientation : landscape"), 1) << "only on a change";
    Screen::SetSize(400, 800);
    Step();
    EXPECT_TRUE(logs->Has(LogType::Log, "CanvasFadeDeviceOrientation : portrait"));
    EXPECT_FALSE(portrait->Hidden());
    EXPECT_TRUE(landscape->Hidden());
}

struct ToggleCase {
    const char* name;
    ScreenOrientation orientation;
    bool portraitOn;
};
void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.name; }

class OrientationToggle : public EngineTest, public ::testing::WithParamInterface<ToggleCase> {
protected:
    OrientationToggle() { Screen::ResetStatics(); }
};

TEST_P(OrientationToggle, SwitchesObjectsByTheReportedOrientation) {
    const ToggleCase& c = GetParam();
    Object* p = Object::Create("P");
    Object* l = Object::Create("L");
    auto* t = Object::Create("T")->AddComponent<DeviceOrientationToggle>();
    t->portraitObjects = {p};
    t->landscapeObjects = {l};
    // After the reset the first frame gives the portrait arrangement. The landscape rows therefore
    // prove a switch, and the portrait rows prove that nothing flips.
    Step();
    EXPECT_TRUE(p->activeSelf());
    EXPECT_FALSE(l->activeSelf());
    Screen::SetOrientation(c.orientation);
    Step();
    EXPECT_EQ(p->activeSelf(), c.portraitOn);
    EXPECT_EQ(l->activeSelf(), !c.portraitOn);
    // The reported value is stored as it is, Unknown included, and not reduced to portrait or
    // landscape.
    EXPECT_EQ(t->orientation, Screen::orientation());
}

INSTANTIATE_TEST_SUITE_P(Drivers, OrientationToggle,
                         ::testing::Values(ToggleCase{"Portrait", ScreenOrientation::Portrait, true},
                                           ToggleCase{"UpsideDown", ScreenOrientation::PortraitUpsideDown, true},
                                           ToggleCase{"LandscapeLeft", ScreenOrientation::LandscapeLeft, false},
                                           ToggleCase{"LandscapeRight", ScreenOrientation::LandscapeRight, false},
                                           ToggleCase{"UnknownCountsAsLandscape", ScreenOrientation::Unknown, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FadeTest, TargetFollowsTheFadeAndIsOffWhileItRuns) {
    MakeFade([](CanvasGroupFade& f) { f.m_hiddenOnStart = true; });
    Object* target = Object::Create("Badge");
    auto* follow = Object::Create("Follow")->AddComponent<CanvasGroupFadeEnabled>();
    follow->fade = fade;
    follow->target = target;
    Step(kFixed);
    EXPECT_FALSE(target->activeSelf()) << "off when it first runs";
    fade->FadeIn();
    // The target is already off here; switching it on by hand makes the next check prove that the
    // follower turns it off again.
    target->SetActive(true);
    Step(kFixed);
    EXPECT_FALSE(target->activeSelf()) << "off while the fade is busy";
    EXPECT_TRUE(logs->Texts().empty()) << "without a log";
    RunFade();
    // RunFade stops as soon as the fade is no longer busy; one more frame lets the follower see
    // that, whichever of the two updates first.
    Step(kFixed);
    EXPECT_TRUE(target->activeSelf());
    EXPECT_TRUE(logs->Has(LogType::Log, "CanvasGroupFadeEnabled Badge:Fader visible"));
    fade->Hide();
    Step(kFixed);
    EXPECT_FALSE(target->activeSelf());
    EXPECT_TRUE(logs->Has(LogType::Log, "CanvasGroupFadeEnabled Badge:Fader hidden"));
    // Frames without a change add no log, so the total stays at two: one for visible and one for
    // hidden.
    Steps(3, kFixed);
    EXPECT_EQ(logs->Texts().size(), 2u);
}

}  // namespace
}  // namespace vistel::test
