// The simulated AR session behind the session components, stepped on the fake clock.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/ar/ar_fixture.h"
#include "platform/ar/ar_trackables.h"
#include "platform/core/transform.h"

namespace vistel::test {
namespace {

// Used for positions in metres and also for the dot product of two rotations.
constexpr float kEps = 1e-4f;

// Compares axis by axis without ending the test. A failure is reported at the lines in here, not
// at the caller's, so the printed values have to tell which call it was.
void ExpectNear(Vec3 a, Vec3 b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// ---- plane detection: a timeline per case

struct PlaneStep {
    // Times must rise from step to step and fall on whole frames of kStep, since the test only
    // ever runs the clock forward to them.
    double at;  // the frame (seconds since the rig was built) that acts and checks
    std::function<void(ArRig&, SimulatedArProvider&)> act;  // may be empty
    int planes;  // plane objects expected after that frame (−1: not checked)
};
// One timeline: the detection switch at the start, then the frames at which something is changed
// or counted.
struct PlaneCase {
    const char* name;
    bool detectionOn;
    std::vector<PlaneStep> steps;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PlaneCase; a failing case is then shown by its name.
void PrintTo(const PlaneCase& c, std::ostream* os) { *os << c.name; }

class PlaneDetection : public ArTest, public ::testing::WithParamInterface<PlaneCase> {};

TEST_P(PlaneDetection, PlanesAppearOnlyAfterTheirDelayWhileDetectionIsOn) {
    const PlaneCase& c = GetParam();
    ArRig rig = BuildArRig();
    rig.planes->requestedDetectionMode = kPlaneDetectionHorizontal;
    rig.planes->SetEnabled(c.detectionOn);
    double t = 0;
    for (const PlaneStep& s : c.steps) {
        // Stops one frame short, so that the action runs before the frame that ends at s.at. For
        // s.at = 1.0 seven frames bring t to 0.875, then the action and the eighth frame follow.
        // The small margin keeps rounding from adding a frame.
        while (t + kStep < s.at - 1e-9) {
            Step();
            t += kStep;
        }
        if (s.act) s.act(rig, *sim);
        Step();
        t += kStep;
        // The count is taken after the frame, so it already includes the effect of this step's
        // action.
        if (s.planes >= 0) {
            EXPECT_EQ(int(rig.planes->trackableCount()), s.planes) << "after " << t << " s";
        }
    }
}

auto Detection(bool on) {
    return [on](ArRig& rig, SimulatedArProvider&) { rig.planes->SetEnabled(on); };
}

// The room's planes take 1 s, so a wait that begins in frame 0.125 ends at 1.125. Switched on
// again at 1.0 it is due at 2.0, and after the reset at 1.25 it is due at 2.25; the checks lie one
// frame either side. Lost tracking differs: about 0.25 s had passed before the loss at 0.5, so
// after 3.0 only some 0.75 s remain. A wait begun afresh would still show no plane at 3.875.
INSTANTIATE_TEST_SUITE_P(
    Ar, PlaneDetection,
    ::testing::Values(
        // The delay counts from the first frame with detection on (frame 1 at 0.125 s).
        PlaneCase{"FoundAfterTheDelay", true, {{1.0, {}, 0}, {1.125, {}, 1}, {3.0, {}, 1}}},
        PlaneCase{"NeverWhileOff", false, {{5.0, {}, 0}}},
        PlaneCase{"SwitchingOffRestartsTheWait",
                  true,
                  {{0.5, Detection(false), 0}, {1.0, Detection(true), 0}, {1.875, {}, 0}, {2.125, {}, 1}}},
        PlaneCase{
            "FoundPlanesStayWhenDetectionGoesOff", true, {{1.125, {}, 1}, {1.25, Detection(false), 1}, {4.0, {}, 1}}},
        PlaneCase{"ResetDropsThemAndTheWaitStartsAgain",
                  true,
                  {{1.125, {}, 1},
                   {1.25, [](ArRig& rig, SimulatedArProvider&) { rig.session->Reset(); }, 0},
                   {2.125, {}, 0},
                   {2.375, {}, 1}}},
        PlaneCase{"LostTrackingHoldsTheWait",
                  true,
                  {{0.5, [](ArRig&, SimulatedArProvider& s) { s.SetTrackingLost(true); }, 0},
                   {3.0, [](ArRig&, SimulatedArProvider& s) { s.SetTrackingLost(false); }, 0},
                   {3.625, {}, 0},
                   {3.875, {}, 1}}},
        PlaneCase{
            "ADisabledSessionTracksNothing",
            true,
            {{0.25, [](ArRig& rig, SimulatedArProvider&) { rig.session->SetEnabled(false); }, 0}, {4.0, {}, 0}}}));

TEST_F(ArTest, VerticalDetectionFindsTheWallsAndTheSurfaces) {
    SimRoom room = TestRoom();
    room.surfaces.push_back({{1, 0.5f, 0.5f}, {0.8f, 0.6f}, 30});
    // Set before the rig is built, so that the first frame already sees the table.
    sim->SetRoom(room);
    ArRig rig = BuildArRig();
    // Twelve frames are 1.5 s, past the 1 s the planes take to appear.
    Steps(12);
    auto planes = rig.planes->trackables();
    ASSERT_EQ(planes.size(), 3u);  // floor, table, wall
    // The cast and the index rely on the order floor, table, wall; another surface in the room
    // would shift the wall.
    auto* wall = static_cast<ARPlane*>(planes[2]);
    EXPECT_EQ(wall->alignment(), PlaneAlignment::Vertical);
    ExpectNear(wall->transform()->up(), {0, 0, -1});  // towards the room
    ExpectNear(wall->transform()->position(), {0, 1.25f, 2});
    EXPECT_EQ(wall->gameObject()->name(), "Plane " + std::to_string(wall->trackableId()));
    ExpectNear(planes[1]->transform()->position(), {1, 0.5f, 0.5f});
}

// ---- marker images

struct MarkerCase {
    const char* name;
    Pose camera;
    Vec3 marker;
    float yaw;
    bool imageTracking;
    // Names the manager may report; an empty list accepts any marker, as the first case shows.
    std::vector<std::string> library;
    bool lost;
    bool tracked;
};
void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }

class MarkerTracking : public ArTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerTracking, AMarkerIsTrackedOnlyInViewWithImageTrackingOn) {
    const MarkerCase& c = GetParam();
    ArRig rig = BuildArRig();
    // Everything is set before the first frame, so no image can be tracked under the rig's default
    // settings.
    rig.images->SetEnabled(c.imageTracking);
    rig.images->referenceLibrary = c.library;
    sim->SetCameraPose(c.camera);
    sim->PlaceMarker("lamp", c.marker, c.yaw);
    sim->SetTrackingLost(c.lost);
    Steps(2);
    auto images = rig.images->trackables();
    ASSERT_EQ(images.size(), c.tracked ? 1u : 0u);
    // With no image expected the list is empty, and images[0] below would be out of range.
    if (!c.tracked) return;
    auto* img = static_cast<ARTrackedImage*>(images[0]);
    EXPECT_EQ(img->referenceImageName(), "lamp");
    EXPECT_EQ(img->gameObject()->name(), "lamp");
    ExpectNear(img->transform()->position(), c.marker);
}

// From 1.5 m up, the view's centre meets the floor 1.5 / tan 40° ≈ 1.79 m ahead, at z ≈ 0.29. A
// marker at z = 0.2 is therefore close to the middle of the picture.
const Pose kLookingDown{{0, 1.5f, -1.5f}, CameraRotation(0, -40)};

// The geometric cases are chosen so that the intended reason decides. The marker to the side is
// about 48° off the view's axis. The far one is 15.5 m ahead and only about half a degree from the
// centre, so it is not lost for being out of view. From under the floor the camera looks up 30° at
// a marker about 30.5° above it: well in view, but seen from behind.
INSTANTIATE_TEST_SUITE_P(
    Ar, MarkerTracking,
    ::testing::Values(
        MarkerCase{"InView", kLookingDown, {0, 0, 0.2f}, 180, true, {}, false, true},
        MarkerCase{"InTheLibrary", kLookingDown, {0, 0, 0.2f}, 180, true, {"speaker", "lamp"}, false, true},
        MarkerCase{"NotInTheLibrary", kLookingDown, {0, 0, 0.2f}, 180, true, {"speaker"}, false, false},
        MarkerCase{"ImageTrackingOff", kLookingDown, {0, 0, 0.2f}, 180, false, {}, false, false},
        MarkerCase{"TrackingLost", kLookingDown, {0, 0, 0.2f}, 180, true, {}, true, false},
        MarkerCase{"BehindTheCamera", kLookingDown, {0, 0, -3}, 180, true, {}, false, false},
        MarkerCase{"OutOfTheSide", kLookingDown, {2.5f, 0, 0.2f}, 180, true, {}, false, false},
        MarkerCase{
            "TooFarToRecognise", {{0, 1.5f, -1.5f}, CameraRotation(0, -5)}, {0, 0, 14}, 180, true, {}, false, false},
        MarkerCase{"SeenFromUnderTheFloor",
                   {{0, -1, -1.5f}, CameraRotation(0, 30)},
                   {0, 0, 0.2f},
                   180,
                   true,
                   {},
                   false,
                   false}));

TEST_F(ArTest, AMarkerLeavingTheViewIsLostAndFoundAgainAsANewTrackable) {
    ArRig rig = BuildArRig();
    sim->PlaceMarker("lamp", {0, 0, 0.2f}, 180);
    Step();
    ASSERT_EQ(rig.images->trackableCount(), 1u);
    // The reference turns false once the object is destroyed, which a plain pointer could not
    // show. The id is copied for the same reason: its trackable will be gone when the two are
    // compared.
    Ref<Object> first = rig.images->trackables()[0]->gameObject();
    TrackableId firstId = rig.images->trackables()[0]->trackableId();

    sim->SetCameraPose({{0, 1.5f, -1.5f}, CameraRotation(180, -40)});  // turned round
    Step();
    EXPECT_EQ(rig.images->trackableCount(), 0u);
    EXPECT_FALSE(first) << "the lost image's object is destroyed within the frame";

    sim->SetCameraPose(kLookingDown);
    Step();
    ASSERT_EQ(rig.images->trackableCount(), 1u);
    // Coming back into view does not revive the earlier trackable; code that keeps an id must
    // expect a new one for the same marker.
    EXPECT_NE(rig.images->trackables()[0]->trackableId(), firstId);
    EXPECT_EQ(rig.images->trackables()[0]->transform()->parent(), rig.origin->transform());

    // Taking the marker away loses it too.
    EXPECT_TRUE(sim->RemoveMarker("lamp"));
    Step();
    EXPECT_EQ(rig.images->trackableCount(), 0u);
    // The return value tells whether a marker of that name was there, so a second removal gives
    // false.
    EXPECT_FALSE(sim->RemoveMarker("lamp"));
}

TEST_F(ArTest, TrackablesAreCopiesOfTheRigsTemplatesAndAnObjectDestroyedElsewhereStaysGone) {
    ArRig rig = BuildArRig();
    // Added to the template before any frame has made a trackable, so the copy made for the lamp
    // must carry it.
    Object::Create("Marker part", rig.images->trackablePrefab.get());
    sim->PlaceMarker("lamp", {0, 0, 0.2f}, 180);
    Step();
    ASSERT_EQ(rig.images->trackableCount(), 1u);
    Object* obj = rig.images->trackables()[0]->gameObject();
    ASSERT_EQ(obj->children().size(), 1u);
    EXPECT_EQ(obj->children()[0]->name(), "Marker part");
    EXPECT_TRUE(obj->activeInHierarchy());

    Destroy(obj);
    // The marker is still in view for these frames, so a manager that only compared the session's
    // images with its own objects would make the lamp again.
    Steps(3);
    EXPECT_EQ(rig.images->trackableCount(), 0u) << "not made again while the same image is tracked";
}

TEST_F(ArTest, ACameraMoveTakesItsSecondsAndTheRigCameraFollows) {
    ArRig rig = BuildArRig();
    Step();
    ExpectNear(rig.camera->transform()->position(), {0, 1.5f, -1.5f});
    // The second argument is the length of the move in seconds; without it the pose applies at
    // once.
    sim->SetCameraPose({{1, 1.5f, -1.5f}, CameraRotation(0, -40)}, 0.5);
    Step();  // the move starts at this frame
    EXPECT_TRUE(sim->cameraMoving());
    // Two frames are 0.25 s, half of the move, so x is halfway from 0 to 1. The next two complete
    // the 0.5 s.
    Steps(2);
    ExpectNear(rig.camera->transform()->position(), {0.5f, 1.5f, -1.5f});
    Steps(2);
    EXPECT_FALSE(sim->cameraMoving());
    ExpectNear(rig.camera->transform()->position(), {1, 1.5f, -1.5f});

    // A moved origin carries session space with it.
    rig.origin->transform()->SetPosition({0, 0, 10});
    Step();
    // The device has not moved: its z of -1.5 in session space plus the origin's 10 gives 8.5 in
    // the world.
    ExpectNear(rig.camera->transform()->position(), {1, 1.5f, 8.5f});
}

// ---- raycasts

struct RaycastCase {
    const char* name;
    Pose camera;
    Vec2 screen;  // fraction of the screen
    // The kinds of hit asked for, as bits; the kind reported in the hit depends on this as well as
    // on where the ray lands.
    uint32_t mask;
    bool planesFound;
    TrackableType expectType;  // kTrackableNone: no hit
    Vec3 expectPoint;
    bool withTable = false;  // a table top at 0.5 m under the far part of the view
};
void PrintTo(const RaycastCase& c, std::ostream* os) { *os << c.name; }

class Raycasts : public ArTest, public ::testing::WithParamInterface<RaycastCase> {};

TEST_P(Raycasts, RaysMeetTheDetectedPlanes) {
    const RaycastCase& c = GetParam();
    SimRoom room = TestRoom();
    if (c.withTable) room.surfaces.push_back({{0, 0.5f, 1.5f}, {1, 0.6f}, 0});
    // With 0 the planes are there within the two frames stepped below; with 100 s they cannot be.
    room.planeAfter = c.planesFound ? 0 : 100;
    sim->SetRoom(room);
    ArRig rig = BuildArRig();
    rig.planes->requestedDetectionMode = kPlaneDetectionHorizontal;
    sim->SetCameraPose(c.camera);
    Steps(2);
    std::vector<ArRaycastHit> hits(3);  // stale entries are cleared
    // Fractions keep the cases independent of the fixture's screen size; {0.5, 0.5} is the centre
    // whatever that size is.
    Vec2 screen(c.screen.x * float(Screen::width()), c.screen.y * float(Screen::height()));
    bool hit = rig.raycast->Raycast(screen, hits, c.mask);
    ASSERT_EQ(hit, c.expectType != kTrackableNone);
    // A miss must also empty the list, so a caller that ignores the return value finds no old hits
    // in it.
    ASSERT_EQ(hits.empty(), !hit);
    if (!hit) return;
    EXPECT_EQ(hits[0].hitType, c.expectType);
    ExpectNear(hits[0].pose.position, c.expectPoint, 2e-3f);
    // Holds for these cases because the rig looks for horizontal planes only; a hit on a wall
    // would have another up direction.
    ExpectNear(hits[0].pose.up(), {0, 1, 0});
    Vec3 toCamera = c.camera.position - hits[0].pose.position;
    EXPECT_GT(glm::dot(hits[0].pose.forward(), toCamera), 0) << "+z points back towards the camera";
    // Hits are ordered nearest first, which is what makes hits[0] the one to compare above.
    for (size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].distance, hits[i].distance);
}

// Looking down 80° from 1.5 m, the screen centre meets the floor 1.5 × cot 80° ahead.
constexpr float kAhead = 0.26449f;
// Meets the floor at z = -1.5 + 0.264 ≈ -1.236.
const Pose kDown{{0, 1.5f, -1.5f}, CameraRotation(0, -80)};
// The table top is 1 m below the camera, not 1.5 m, so the ray goes kAhead / 1.5 ≈ 0.176 m forward
// and lands at z ≈ 1.676, within the table.
const Pose kDownAtTable{{0, 1.5f, 1.5f}, CameraRotation(0, -80)};
// The ray comes down at z ≈ -2.736, outside the detected floor, where only the plane's infinite
// extension can be met.
const Pose kDownOffTheFloor{{0, 1.5f, -3}, CameraRotation(0, -80)};

// The table cases show how the mask decides. From kDown the ray crosses the table's height at z ≈
// -1.324, far from the table itself. With everything asked, that point on its extension is nearer
// than the floor and comes first; with polygons alone it does not count and the floor is hit.
// Likewise the same floor point is reported as within the polygon when that is asked, and as
// within the bounds when only bounds are.
INSTANTIATE_TEST_SUITE_P(
    Ar, Raycasts,
    ::testing::Values(RaycastCase{"FloorUnderTheCentre",
                                  kDown,
                                  {0.5f, 0.5f},
                                  kAllTrackables,
                                  true,
                                  kPlaneWithinPolygon,
                                  {0, 0, -1.5f + kAhead}},
                      RaycastCase{"TheTableBeforeTheFloor",
                                  kDownAtTable,
                                  {0.5f, 0.5f},
                                  kAllTrackables,
                                  true,
                                  kPlaneWithinPolygon,
                                  {0, 0.5f, 1.5f + kAhead / 1.5f},
                                  true},
                      RaycastCase{"AHigherPlanesExtensionBeforeTheFloor",
                                  kDown,
                                  {0.5f, 0.5f},
                                  kAllTrackables,
                                  true,
                                  kPlaneWithinInfinity,
                                  {0, 0.5f, -1.5f + kAhead / 1.5f},
                                  true},
                      RaycastCase{"TheFloorWhenOnlyPolygonsAreAsked",
                                  kDown,
                                  {0.5f, 0.5f},
                                  kPlaneWithinPolygon,
                                  true,
                                  kPlaneWithinPolygon,
                                  {0, 0, -1.5f + kAhead},
                                  true},
                      RaycastCase{"BoundsWhenPolygonIsNotAsked",
                                  kDown,
                                  {0.5f, 0.5f},
                                  kPlaneWithinBounds,
                                  true,
                                  kPlaneWithinBounds,
                                  {0, 0, -1.5f + kAhead}},
                      RaycastCase{"BeyondThePlaneItsInfiniteExtension",
                                  kDownOffTheFloor,
                                  {0.5f, 0.5f},
                                  kAllTrackables,
                                  true,
                                  kPlaneWithinInfinity,
                                  {0, 0, -3 + kAhead}},
                      RaycastCase{"BeyondThePlaneWithoutInfinity",
                                  kDownOffTheFloor,
                                  {0.5f, 0.5f},
                                  kPlaneWithinPolygon,
                                  true,
                                  kTrackableNone,
                                  {}},
                      RaycastCase{
                          "BeforeAnyPlaneIsFound", kDown, {0.5f, 0.5f}, kAllTrackables, false, kTrackableNone, {}},
                      RaycastCase{"OnlyImagesAsked", kDown, {0.5f, 0.5f}, kTrackedImage, true, kTrackableNone, {}},
                      RaycastCase{"LookingUp",
                                  {{0, 1.5f, -1.5f}, CameraRotation(0, 60)},
                                  {0.5f, 0.5f},
                                  kAllTrackables,
                                  true,
                                  kTrackableNone,
                                  {}}));

TEST_F(ArTest, RaycastsMeetTrackedImagesAndNothingWhileTrackingIsLostOrTheManagerIsOff) {
    ArRig rig = BuildArRig();
    sim->SetCameraPose(kDown);
    // Placed exactly where the ray through the screen centre meets the floor.
    sim->PlaceMarker("lamp", {0, 0, -1.5f + kAhead}, 180);
    Step();
    std::vector<ArRaycastHit> hits;
    Vec2 centre(float(Screen::width()) / 2, float(Screen::height()) / 2);
    ASSERT_TRUE(rig.raycast->Raycast(centre, hits, kTrackedImage));
    EXPECT_EQ(hits[0].hitType, kTrackedImage);
    EXPECT_EQ(TrackableTypeName(hits[0].hitType), "Image");

    sim->SetTrackingLost(true);
    // The loss reaches the raycast with the next frame, so the step is needed before the check.
    Step();
    EXPECT_FALSE(rig.raycast->Raycast(centre, hits, kAllTrackables));
    sim->SetTrackingLost(false);
    // Tracking is restored first, so that the switched-off manager is the only reason left for the
    // miss.
    Step();
    rig.raycast->SetEnabled(false);
    EXPECT_FALSE(rig.raycast->Raycast(centre, hits, kAllTrackables));
}

// ---- anchors

TEST_F(ArTest, AnchorsStayWhereTheyWereMadeWhileTheCameraMoves) {
    ArRig rig = BuildArRig();
    // The session has to be tracking before an anchor can be added.
    Step();
    Pose at{{0.3f, 0, 0.4f}, math::AngleAxis(25, kUp)};
    ARAnchor* anchor = rig.anchors->AddAnchor(at);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->gameObject()->name(), "Anchor " + std::to_string(anchor->trackableId()));
    EXPECT_EQ(rig.anchors->trackableCount(), 1u);
    sim->SetCameraPose({{-1, 1.2f, 0.5f}, CameraRotation(120, -20)}, 1);
    // The move lasts 1 s, or eight frames, so this checks the anchor in every frame of it and for
    // some frames after the camera has arrived.
    for (int i = 0; i < 12; ++i) {
        Step();
        ExpectNear(anchor->transform()->position(), at.position);
        // For unit quaternions a dot product of 1 means the same rotation. The negated quaternion
        // turns alike but would give -1 and fail.
        EXPECT_NEAR(glm::dot(anchor->transform()->rotation(), at.rotation), 1, kEps);
    }
    EXPECT_EQ(anchor->trackingState(), TrackingState::Tracking);

    // Destroying the object removes the anchor from the session.
    Destroy(anchor->gameObject());
    // The removal is carried to the session by the next frame; both the provider's list and the
    // manager's count must then be empty.
    Step();
    EXPECT_TRUE(sim->anchors().empty());
    EXPECT_EQ(rig.anchors->trackableCount(), 0u);
}

TEST_F(ArTest, AnAnchorNeedsATrackingCameraAndAnEnabledManagerAndAResetDropsIt) {
    ArRig rig = BuildArRig();
    Step();
    sim->SetTrackingLost(true);
    Step();
    // A refusal is a null pointer, so callers have to check the result before using it.
    EXPECT_EQ(rig.anchors->AddAnchor({}), nullptr);
    sim->SetTrackingLost(false);
    Step();
    rig.anchors->SetEnabled(false);
    // No frame is needed here: the manager's own switch counts at once, unlike a change of
    // tracking.
    EXPECT_EQ(rig.anchors->AddAnchor({}), nullptr);
    rig.anchors->SetEnabled(true);
    Ref<ARAnchor> anchor = rig.anchors->AddAnchor({});
    ASSERT_TRUE(anchor);
    rig.session->Reset();
    Step();
    // The reset destroys the anchor component itself, so a plain pointer kept across it would
    // dangle.
    EXPECT_FALSE(anchor);
    EXPECT_EQ(rig.anchors->trackableCount(), 0u);
}

TEST_F(ArTest, ThePointCloudHoldsFloorPointsInViewWhileSwitchedOn) {
    ArRig rig = BuildArRig();
    Step();
    ASSERT_EQ(rig.clouds->trackableCount(), 1u);
    auto* cloud = static_cast<ARPointCloud*>(rig.clouds->trackables()[0]);
    // Without this check the loop below would pass on an empty cloud.
    EXPECT_FALSE(cloud->positions().empty());
    for (Vec3 p : cloud->positions()) EXPECT_FLOAT_EQ(p.y, 0);
    rig.clouds->SetEnabled(false);
    Step();
    rig.clouds->SetEnabled(true);
    // Read before another frame runs, so the count shows what was kept through the frame with the
    // manager off, not a cloud made anew.
    EXPECT_EQ(rig.clouds->trackableCount(), 1u) << "a disabled manager keeps its objects";
    sim->SetCameraPose({{0, 1.5f, -1.5f}, CameraRotation(0, 80)});
    Step();
    // Looking up at 80° there is no floor in view: the cloud object stays, but its list of points
    // is emptied.
    EXPECT_TRUE(static_cast<ARPointCloud*>(rig.clouds->trackables()[0])->positions().empty());
}

// ---- availability

TEST_F(ArTest, OnlyASupportedDeviceTracksAndAnInstallMakesItSupported) {
    ArRig rig = BuildArRig();
    sim->PlaceMarker("lamp", {0, 0, 0.2f}, 180);
    sim->SetAvailability(ArAvailability::Unsupported);
    // Long enough for the floor to be found on a supported device, so the zero counts come from
    // the availability and not from the planes' delay.
    Steps(12);
    EXPECT_EQ(ARSession::state(), ARSession::State::Unsupported);
    EXPECT_EQ(rig.images->trackableCount(), 0u);
    EXPECT_EQ(rig.planes->trackableCount(), 0u);
    auto refused = sim->RequestInstall();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "com.google.ar.core.exceptions.UnavailableDeviceNotCompatibleException");

    sim->SetAvailability(ArAvailability::NeedsInstall);
    Step();
    EXPECT_EQ(ARSession::state(), ARSession::State::NeedsInstall);
    auto requested = sim->RequestInstall();
    ASSERT_TRUE(requested);
    EXPECT_EQ(*requested, "INSTALL_REQUESTED");
    // The first request already makes the simulated device supported, without a frame between; the
    // second therefore answers that it is installed.
    EXPECT_EQ(sim->CheckAvailability(), ArAvailability::Supported);
    EXPECT_EQ(*sim->RequestInstall(), "INSTALLED");
    Step();
    EXPECT_EQ(ARSession::state(), ARSession::State::Tracking);
    // The marker was placed while the device was unsupported and stays in the room, so the first
    // tracking frame finds it.
    EXPECT_EQ(rig.images->trackableCount(), 1u);
}

TEST(ArAvailabilityWords, ReadAndWritten) {
    ArAvailability a{};
    for (const char* w : {"supported", "install", "unsupported"}) {
        ASSERT_TRUE(ParseArAvailability(w, a)) << w;
        EXPECT_STREQ(ToString(a), w);
    }
    // Matching is case-sensitive, so a word must be written exactly as ToString gives it.
    EXPECT_FALSE(ParseArAvailability("Supported", a));
}

}  // namespace
}  // namespace vistel::test
