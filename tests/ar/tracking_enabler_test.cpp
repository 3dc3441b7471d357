// The AR switchboard: its presets, switches and anchors on a rig copied from a template.

#include <gtest/gtest.h>

#include "ar/ar_app_fixture.h"

namespace vistel::test {
namespace {

using Strings = std::vector<std::string>;

// The switches of one rig as a single value, so that a test compares all six at once. The order of
// the fields matters, because the expected sets are written as plain lists of six values.
struct Flags {
    bool images, clouds, planes, anchors, raycast, placement;
    bool operator==(const Flags&) const = default;
};
// Prints the switches as six digits, so a failed comparison reads like 100000 for images only.
std::ostream& operator<<(std::ostream& os, const Flags& f) {
    return os << f.images << f.clouds << f.planes << f.anchors << f.raycast << f.placement;
}
Flags Of(const ArAppRig& r) {
    return {r.images->enabled(),  r.clouds->enabled(),  r.planes->enabled(),
            r.anchors->enabled(), r.raycast->enabled(), r.placement->enabled()};
}
// Sets the components directly and not through the enabler, so the starting state does not depend
// on the code under test.
void SetAll(const ArAppRig& r, bool on) {
    for (Component* c :
         std::initializer_list<Component*>{r.images, r.clouds, r.planes, r.anchors, r.raycast, r.placement})
        c->SetEnabled(on);
}

// The starting state is the opposite of what a preset changes: StartAll begins with everything
// off, the others with everything on. For ResetSession this shows that it leaves the switches
// alone.
struct PresetCase {
    const char* name;
    void (*preset)();
    bool before;
    Flags after;
    Strings logs;
};
// Gives the test framework a readable name for a case in place of its raw bytes.
void PrintTo(const PresetCase& c, std::ostream* os) { *os << c.name; }

class Presets : public ArAppTest, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(Presets, EachPresetResetsTheSessionAndSwitchesTheManagersInOrder) {
    const PresetCase& c = GetParam();
    // Planes are found without a delay, so two frames are enough to have some. The check that they
    // exist comes before the preset; otherwise an empty list afterwards would prove nothing.
    sim->SetPlaneDelay(0);
    ArAppRig rig = ArAppRig::Of(Instantiate(MakeArRigTemplate().root));
    Steps(2);
    ASSERT_FALSE(sim->planes().empty());
    SetAll(rig, c.before);
    logs->Clear();
    // No frame runs between the preset and the checks, so the reset, the switches and the log
    // lines must all be in place when the call returns.
    c.preset();
    EXPECT_TRUE(sim->planes().empty()) << "the session was reset";
    EXPECT_EQ(Of(rig), c.after);
    EXPECT_EQ(logs->Texts(), c.logs);
}

// The expected log is compared as a whole, order included: one line for each of five managers,
// then the preset's own line. The placement switch changes without a line, and ResetSession logs
// only itself.
INSTANTIATE_TEST_SUITE_P(
    Ar, Presets,
    ::testing::Values(
        PresetCase{
            "StartAll",
            ARTrackingEnabler::StartAll,
            false,
            {true, true, true, true, true, true},
            {"ARTrackingEnabler trackedImageManager.enabled True", "ARTrackingEnabler pointCloudManager.enabled True",
             "ARTrackingEnabler planeManager.enabled True", "ARTrackingEnabler anchorManager.enabled True",
             "ARTrackingEnabler raycastManager.enabled True", "ARTrackingEnabler.StartAll"}},
        PresetCase{
            "StartImageOnly",
            ARTrackingEnabler::StartImageOnly,
            true,
            {true, false, false, false, false, false},
            {"ARTrackingEnabler trackedImageManager.enabled True", "ARTrackingEnabler pointCloudManager.enabled False",
             "ARTrackingEnabler planeManager.enabled False", "ARTrackingEnabler anchorManager.enabled False",
             "ARTrackingEnabler raycastManager.enabled False", "ARTrackingEnabler.StartImageOnly"}},
        PresetCase{
            "DisableAll",
            ARTrackingEnabler::DisableAll,
            true,
            {false, false, false, false, false, false},
            {"ARTrackingEnabler trackedImageManager.enabled False", "ARTrackingEnabler pointCloudManager.enabled False",
             "ARTrackingEnabler planeManager.enabled False", "ARTrackingEnabler anchorManager.enabled False",
             "ARTrackingEnabler raycastManager.enabled False", "ARTrackingEnabler.DisableAll"}},
        PresetCase{"ResetSession",
                   ARTrackingEnabler::ResetSession,
                   true,
                   {true, true, true, true, true, true},
                   {"ARTrackingEnabler.ResetSession"}}));

TEST_F(ArAppTest, ImageOnlyAfterStartAllSwitchesOffPlanesCloudsAndAnchorsAndIgnoresTheAnchorsElements) {
    sim->SetPlaneDelay(0);
    ArAppRig rig = ArAppRig::Of(Instantiate(MakeArRigTemplate().root));
    Step();
    ARTrackingEnabler::StartAll();
    Steps(2);
    // The anchor needs a running session and an enabled anchor manager, hence StartAll and two
    // frames first. One more frame lets the anchor's element become tracked.
    ARAnchor* anchor = ARTrackingEnabler::GetAnchor({{0, 0, 0.5f}, kIdentity});
    ASSERT_NE(anchor, nullptr);
    Step();
    auto* element = anchor->GetComponent<ARTrackedElement>();
    ASSERT_TRUE(element && element->Tracked());
    // Picked up before the switch, because the test looks at the same objects afterwards: they are
    // made inactive, not replaced.
    ARTrackable* plane = rig.planes->trackables().at(0);
    ARTrackable* cloud = rig.clouds->trackables().at(0);
    logs->Clear();

    ARTrackingEnabler::StartImageOnly();
    EXPECT_FALSE(plane->gameObject()->activeSelf());
    EXPECT_FALSE(cloud->gameObject()->activeSelf());
    EXPECT_FALSE(anchor->gameObject()->activeSelf());
    EXPECT_TRUE(element->Ignore());
    EXPECT_FALSE(rig.placement->enabled());
    EXPECT_TRUE(logs->Has("ARTrackingEnabler anchorManager.enabled False"));
    EXPECT_TRUE(logs->Has("ARTrackedElement:" + anchor->gameObject()->name() + " : ignored"));

    // Switching on again turns nothing back on.
    ARTrackingEnabler::EnablePlaneManager(true);
    EXPECT_FALSE(plane->gameObject()->activeSelf());
}

TEST_F(ArAppTest, MissingManagersAreSkippedWithoutALog) {
    ArAppRig tmpl = MakeArRigTemplate();
    // Removed at once and not at the end of the frame, so that the copy made from the template
    // really lacks these managers.
    DestroyImmediate(tmpl.planes);
    DestroyImmediate(tmpl.anchors);
    Instantiate(tmpl.root);
    Step();
    EXPECT_TRUE(logs->Has("ARTrackingEnabler awake"));
    logs->Clear();
    ARTrackingEnabler::EnablePlaneManager(true);
    ARTrackingEnabler::EnableAnchorManager(false);
    // With no anchor manager the result is null and nothing is logged, unlike the failed creation
    // of an anchor, which is logged as an error.
    EXPECT_EQ(ARTrackingEnabler::GetAnchor({}), nullptr);
    EXPECT_TRUE(logs->Texts().empty());
}

TEST_F(ArAppTest, BeforeAnyRigThePresetsOnlyLog) {
    ARTrackingEnabler::StartAll();
    // A single switch without a manager is silent, so the only line comes from the preset before
    // it.
    ARTrackingEnabler::EnableRaycastManager(true);
    EXPECT_EQ(logs->Texts(), (Strings{"ARTrackingEnabler.StartAll"}));
}

TEST_F(ArAppTest, AnAnchorThatCannotBeMadeIsAnError) {
    Instantiate(MakeArRigTemplate().root);
    Step();
    sim->SetTrackingLost(true);
    // The loss reaches the session with the next frame; the return of tracking below needs a frame
    // in the same way.
    Step();
    logs->Clear();
    EXPECT_EQ(ARTrackingEnabler::GetAnchor({}), nullptr);
    EXPECT_TRUE(logs->Has(LogType::Error, "ARTrackingEnabler Could not create ARAnchor..."));
    sim->SetTrackingLost(false);
    Step();
    EXPECT_NE(ARTrackingEnabler::GetAnchor({}), nullptr);
    EXPECT_TRUE(logs->Has("ARTrackingEnabler anchorManager : new anchor created"));
}

TEST_F(ArAppTest, TheLastRigWinsAndAGoneRigReadsEmpty) {
    Object* first = Instantiate(MakeArRigTemplate().root);
    Object* second = Instantiate(MakeArRigTemplate().root);
    // Read before any frame has run: the enabler's static references already belong to the rig
    // made last.
    EXPECT_EQ(ARTrackingEnabler::planeManager.get(), second->GetComponentInChildren<ARPlaneManager>());
    Destroy(second);
    Step();
    EXPECT_FALSE(ARTrackingEnabler::planeManager);
    logs->Clear();
    // With the second rig gone, all the references read empty, so the preset finds no manager to
    // switch and logs only its own line.
    ARTrackingEnabler::DisableAll();
    EXPECT_EQ(logs->Texts(), (Strings{"ARTrackingEnabler.DisableAll"}));
    EXPECT_TRUE(first->GetComponentInChildren<ARPlaneManager>()->enabled()) << "the first rig is not the enabler's";
}

}  // namespace
}  // namespace vistel::test
