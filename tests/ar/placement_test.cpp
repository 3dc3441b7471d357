// Ground-plane placement in the AR rig the controller builds: the room-scan intro, the
// settling delay on the real-time clock, the reticle under the screen centre and the tap
// that anchors the product; the rig switch and the placement modes around it.

#include <gtest/gtest.h>

#include "app/ar_button_switch.h"
#include "ar/ar_app_fixture.h"
#include "ar/ar_tracked_element_ground_plane.h"
#include "platform/ui/canvas_group.h"
#include "ui/canvas_group_fade.h"

namespace vistel::test {
namespace {

constexpr double kFrame = 1.0 / 60;

class Placement : public ArAppTest {
protected:
    void SetUp() override {
        MakeController();
        MakeProduct();
        VistelControl::didInitProduct = true;  // the per-frame hints run (they end the intro)
        Step(kFrame);
        control->BuildARCamera();
        rig = Built();
    }
    void Tap() {
        Input::FingerDown(0, {540, 900});
        Step(kFrame);
        Input::FingerUp(0, {540, 900});
        Step(kFrame);
    }
    // Frames until `seconds` of game and real time have passed.
    void Wait(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) Step(kFrame);
    }
    bool ReticleShown() const { return rig.reticle->activeSelf(); }
    ArAppRig rig;
};

TEST_F(Placement, NoReticleAndNoPlacementDuringTheIntroAndTheSettlingDelay) {
    EXPECT_TRUE(VistelControl::RoomScanIntro());
    Wait(2);  // planes are found after 1 s, but the intro runs 4.5 s
    ASSERT_GT(rig.planes->trackableCount(), 0u);
    Tap();
    EXPECT_FALSE(ReticleShown());
    EXPECT_EQ(rig.anchors->trackableCount(), 0u);
    ASSERT_TRUE(StepUntil([] { return !VistelControl::RoomScanIntro(); }));
    EXPECT_TRUE(logs->Has("Room scan intro done"));
    Wait(1);
    Tap();
    EXPECT_FALSE(ReticleShown()) << "within 1.5 s after the intro";
    EXPECT_EQ(rig.anchors->trackableCount(), 0u);
    Wait(0.6);
    EXPECT_TRUE(ReticleShown());
    Tap();
    EXPECT_EQ(rig.anchors->trackableCount(), 1u);
}

TEST_F(Placement, TheSettlingDelayRunsOnTheRealTimeClock) {
    // Real time alone does not end the intro, which runs on the game clock.
    for (int i = 0; i < 60; ++i) Step(0, 0.1);
    EXPECT_TRUE(VistelControl::RoomScanIntro());
    EXPECT_FALSE(ReticleShown());
    // Game time alone ends the intro, but the reticle waits for 1.5 s of real time.
    for (int i = 0; i < 60; ++i) Step(0.1, 0.0001);
    EXPECT_FALSE(VistelControl::RoomScanIntro());
    EXPECT_FALSE(ReticleShown());
    Step(kFrame, 1.5);
    EXPECT_TRUE(ReticleShown());
}

TEST_F(Placement, ATapAnchorsTheProductWhereTheReticleStandsAndSwitchesPlacementOff) {
    ASSERT_TRUE(StepUntil([&] { return ReticleShown(); }));
    const Vec3 at = rig.reticle->transform().position();
    EXPECT_NEAR(at.y, 0, 1e-4f) << "on the floor";
    ARTrackable* plane = rig.planes->trackables().at(0);
    logs->Clear();
    Input::FingerDown(0, {100, 100});  // anywhere on the screen
    Step(kFrame);
    ASSERT_EQ(rig.anchors->trackableCount(), 1u);
    ARTrackable* anchor = rig.anchors->trackables()[0];
    EXPECT_NEAR(glm::distance(anchor->transform()->position(), at), 0, 1e-4f);
    EXPECT_TRUE(logs->Has("ARRaycastReferencePoint hit PlaneWithinPolygon"));
    EXPECT_FALSE(rig.planes->enabled());
    EXPECT_FALSE(rig.clouds->enabled());
    EXPECT_FALSE(rig.raycast->enabled());
    EXPECT_FALSE(rig.placement->enabled()) << "a second quick tap cannot place again";
    EXPECT_FALSE(plane->gameObject()->activeSelf());
    EXPECT_FALSE(ReticleShown());
    EXPECT_EQ(ARRaycastReferencePoint::lastAnchor.get(), anchor);

    // The follower takes the anchor up: the product stands on it from the next fixed step.
    Input::FingerUp(0, {100, 100});
    ASSERT_TRUE(StepUntil([] { return VistelControl::MarkerFound(); }));
    EXPECT_NEAR(glm::distance(attach->transform().position(), at), 0, 1e-4f);
    EXPECT_TRUE(logs->HasSubstring("ARTrackedFollow currentElement : Anchor "));
}

TEST_F(Placement, AFingerAlreadyDownWhenTheReticleAppearsDoesNotPlace) {
    Input::FingerDown(0, {540, 900});
    ASSERT_TRUE(StepUntil([&] { return ReticleShown(); }));
    Wait(0.5);
    EXPECT_EQ(rig.anchors->trackableCount(), 0u);
    Input::FingerUp(0, {540, 900});
    Step(kFrame);
    Tap();
    EXPECT_EQ(rig.anchors->trackableCount(), 1u);
}

TEST_F(Placement, AFailedAnchorKeepsPlacementGoingAndTheNextPlacementReplacesTheOldAnchor) {
    ASSERT_TRUE(StepUntil([&] { return ReticleShown(); }));
    rig.anchors->SetEnabled(false);  // the session cannot make an anchor now
    Tap();
    EXPECT_TRUE(logs->Has(LogType::Error, "ARTrackingEnabler Could not create ARAnchor..."));
    EXPECT_TRUE(rig.placement->enabled());
    EXPECT_TRUE(ReticleShown());
    rig.anchors->SetEnabled(true);
    Tap();
    ASSERT_EQ(rig.anchors->trackableCount(), 1u);
    Ref<Object> first = rig.anchors->trackables()[0]->gameObject();

    // Placement switched on again (as a preset does): the next tap destroys the old anchor.
    ARTrackingEnabler::EnablePlaneManager(true);
    ARTrackingEnabler::EnableRaycastManager(true);
    ASSERT_TRUE(StepUntil([&] { return ReticleShown(); }));
    Tap();
    EXPECT_FALSE(first);
    EXPECT_EQ(rig.anchors->trackableCount(), 1u);
}

TEST_F(Placement, NoSurfaceUnderTheCentreHidesTheReticle) {
    ASSERT_TRUE(StepUntil([&] { return ReticleShown(); }));
    sim->SetCameraPose({{0, 1.5f, -1.5f}, CameraRotation(0, 30)});  // looking up
    Step(kFrame);
    EXPECT_FALSE(ReticleShown());
    Tap();
    EXPECT_EQ(rig.anchors->trackableCount(), 0u);
}

// ---- the rigs and the placement modes

TEST_F(Placement, BuildingTheARRigAgainChangesNothing) {
    Object* built = control->cameraInstance.get();
    Wait(1);
    const double introStart = control->roomScanIntroTime;
    logs->Clear();
    control->BuildARCamera();
    EXPECT_EQ(control->cameraInstance.get(), built);
    EXPECT_EQ(control->roomScanIntroTime, introStart);
    EXPECT_TRUE(logs->Texts().empty()) << "no tracking restart";
}

TEST_F(Placement, TogglingTheRigTwiceComesBackToTheRigItStartedWith) {
    Ref<Object> arRig = control->cameraInstance;
    control->useAR = true;
    control->ToggleUseAR();
    EXPECT_FALSE(VistelControl::IsCameraInstanceAR());
    EXPECT_EQ(control->cameraInstance.get(), nullptr) << "the test scene has no default rig template";
    EXPECT_TRUE(logs->Has("ARTrackedFollow reset follow"));
    EXPECT_FALSE(VistelControl::RoomScanIntro());
    Step(kFrame);
    EXPECT_FALSE(arRig) << "the AR rig is gone";
    control->ToggleUseAR();
    EXPECT_TRUE(VistelControl::IsCameraInstanceAR());
    EXPECT_TRUE(VistelControl::RoomScanIntro());
    EXPECT_EQ(logs->Count("ARTrackingEnabler.StartAll"), 2);
}

TEST_F(Placement, TheARButtonShowsTheOtherViewAndSwitchesToIt) {
    Object* b = Object::Create("ARButton");
    Object* show3d = Object::Create("3D", b);
    Object* showAr = Object::Create("AR", b);
    auto* sw = b->AddComponent<ARButtonSwitch>();
    sw->trueImage = showAr;
    sw->falseImage = show3d;
    Step(kFrame);
    EXPECT_FALSE(showAr->activeSelf()) << "the AR rig is active: the button offers the 3D view";
    EXPECT_TRUE(show3d->activeSelf());
    control->useAR = true;
    b->SendMessage("OnToggle");
    Step(kFrame);
    EXPECT_FALSE(VistelControl::IsCameraInstanceAR());
    EXPECT_TRUE(showAr->activeSelf());
    EXPECT_FALSE(show3d->activeSelf());
}

TEST_F(Placement, MarkerPlacementShowsTheResetButtonsAndFloorPlacementHidesThem) {
    Object* panel = Object::Create("ResetButton");
    auto* group = panel->AddComponent<CanvasGroup>();
    Object* holder = Object::Create("ResetFade");
    holder->SetActive(false);
    auto* fade = holder->AddComponent<CanvasGroupFade>();
    fade->m_group = group;
    holder->SetActive(true);
    fade->Hide();
    control->groundPlaneResetFades = {fade};
    VistelModal::ShowModal("waiting", {});
    logs->Clear();

    control->SwitchARMarkerModeMarker();
    EXPECT_FALSE(VistelControl::UseGroundPlane);
    EXPECT_TRUE(VistelModal::ModalBuffers.empty());
    EXPECT_TRUE(fade->Hidden()) << "not before the loader's screen has been shown";
    Step(kFrame);
    EXPECT_FALSE(fade->Hidden());
    EXPECT_TRUE(logs->Has("ARTrackingEnabler.ResetSession"));
    EXPECT_TRUE(logs->Has("ARTrackingEnabler.StartImageOnly"));
    EXPECT_FALSE(rig.planes->enabled());

    control->ResetGroundPlaneAnchor();  // in marker placement: back to the floor
    Step(kFrame);
    EXPECT_TRUE(VistelControl::UseGroundPlane);
    EXPECT_TRUE(fade->Hidden());
    EXPECT_TRUE(rig.planes->enabled());
    control->useAR = true;
    control->ToggleUseAR();
    control->ToggleUseAR();
    EXPECT_TRUE(fade->Hidden()) << "floor placement keeps it hidden in the AR view";

    control->SwitchARMarkerModeMarker();
    Step(kFrame);
    ASSERT_FALSE(fade->Hidden());
    // The 3D view has nothing to place: the button goes with the AR rig and comes back
    // with it while marker placement lasts.
    control->useAR = true;
    control->ToggleUseAR();
    EXPECT_FALSE(VistelControl::IsCameraInstanceAR());
    EXPECT_TRUE(fade->Hidden());
    control->ToggleUseAR();
    EXPECT_TRUE(VistelControl::IsCameraInstanceAR());
    EXPECT_FALSE(fade->Hidden());
    EXPECT_EQ(logs->Count("ARTrackingEnabler.StartImageOnly"), 3) << "two switches and the new AR rig";
}

TEST_F(Placement, TheGroundPlaneElementSwitchesTheRoomScanHintWithItsObject) {
    Object* panel = Object::Create("ScanHint");
    auto* group = panel->AddComponent<CanvasGroup>();
    Object* holder = Object::Create("ScanFade");
    holder->SetActive(false);
    auto* fade = holder->AddComponent<CanvasGroupFade>();
    fade->m_group = group;
    fade->duration = 0;
    holder->SetActive(true);
    fade->Show();
    control->scanFades = {fade};
    Object* o = Object::Create("GroundHint");
    o->SetActive(false);
    o->AddComponent<ARTrackedElementGroundPlane>()->scanVisibleWhenEnabled = false;
    o->SetActive(true);
    EXPECT_TRUE(fade->Hidden());
    o->SetActive(false);
    EXPECT_FALSE(fade->Hidden());
}

}  // namespace
}  // namespace vistel::test
