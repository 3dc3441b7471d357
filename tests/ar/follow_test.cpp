// The follower: the choice of the followed element each frame, the product's pose each
// fixed step, the parked position, and the offer to switch to marker placement.

#include <gtest/gtest.h>

#include "ar/ar_app_fixture.h"

namespace vistel::test {
namespace {

// Runs the follower on simulated anchors and markers and reads the result from the pose of the
// attach root. Within a frame the fixed step comes first and moves the root to the element already
// chosen; the choice is made after it, so a new element shows in Root() one fixed step later. A
// fixed step lasts 0.02 s, so Step(kFixed) brings one. Each test starts in the AR rig with floor
// placement.
constexpr double kFixed = 0.02;

class Follow : public ArAppTest {
protected:
    void SetUp() override {
        MakeController();
        MakeProduct();
        sim->SetPlaneDelay(0);
        // The follower's first run happens here, with the root still at the origin; that is the
        // position the default view goes back to.
        Step(kFixed);
        control->BuildARCamera();
        rig = Built();
        Step(kFixed);
    }
    // An anchor (a ground-plane element) at x on the floor, tracked from the next frame.
    ARTrackedElement* Anchor(float x) {
        ARAnchor* a = ARTrackingEnabler::GetAnchor({{x, 0, 0.5f}, math::AngleAxis(30, kUp)});
        return a ? a->GetComponent<ARTrackedElement>() : nullptr;
    }
    // The element of the tracked image of that name, if any.
    static ARTrackedElement* MarkerElement(const std::string& name) {
        // An image's object carries the name given to PlaceMarker, so the name finds its element;
        // the result is null before the sighting and after the object is destroyed.
        for (ARTrackedElement* e : ARTrackedElement::TrackedElements)
            if (e->gameObject()->name() == name) return e;
        return nullptr;
    }
    // The attach root is the follower's target; the product only hangs below it.
    Vec3 Root() const { return attach->transform().position(); }
    ArAppRig rig;
};

TEST_F(Follow, WithNothingTrackedTheProductIsParkedOutOfSight) {
    Steps(3, kFixed);
    EXPECT_EQ(Root(), kARParkPosition);
    EXPECT_EQ(attach->transform().rotation(), kIdentity);
    EXPECT_FALSE(VistelControl::MarkerFound());
}

TEST_F(Follow, AnAnchorIsFollowedFromTheFixedStepAfterItWasChosen) {
    attach->transform().SetLocalScale(Vec3(2));
    ARTrackedElement* e = Anchor(0.4f);
    ASSERT_NE(e, nullptr);
    e->extraScale = 1.5f;
    follow->extraScale = 2;
    Step(kFixed);  // the handler's first run marks it tracked; the follower chooses it
    EXPECT_EQ(follow->currentElement.get(), e);
    EXPECT_TRUE(logs->HasSubstring("ARTrackedFollow currentElement : Anchor "));
    EXPECT_TRUE(VistelControl::EnableScaleRotate());
    EXPECT_FALSE(VistelControl::MarkerFound()) << "the pose is applied in the fixed step";
    // Two frames of 0.01 s make up one fixed step: the first leaves the pose untouched, the second
    // completes the 0.02 s and applies it.
    Step(0.01);  // no fixed step in this frame
    EXPECT_EQ(Root(), kARParkPosition);
    Step(0.01);
    EXPECT_TRUE(VistelControl::MarkerFound());
    EXPECT_NEAR(glm::distance(Root(), Vec3(0.4f, 0, 0.5f)), 0, 1e-4f);
    // The anchor's own scale 1 × 1.5 × 2 = 3. The root's earlier scale of 2 is overwritten;
    // multiplied in, it would give 6.
    EXPECT_NEAR(attach->transform().localScale().x, 3, 1e-5f) << "source scale × element × follower";
    EXPECT_EQ(ARTrackedFollow::TargetPosition, Root());
    for (Renderer* r : e->gameObject()->GetComponentsInChildren<Renderer>()) EXPECT_TRUE(r->enabled());
}

TEST_F(Follow, InGroundModeALostAnchorIsDroppedAtOnce) {
    ARTrackedElement* e = Anchor(0);
    Steps(3, kFixed);
    ASSERT_TRUE(VistelControl::MarkerFound());
    // The Ref turns false once the object is destroyed, where a plain pointer would dangle.
    Ref<Object> anchor = e->gameObject();
    e->SetTracked(false);  // lost
    logs->Clear();
    Step(kFixed);
    EXPECT_FALSE(follow->currentElement);
    EXPECT_TRUE(logs->Has("ARTrackedFollow no follow"));
    EXPECT_FALSE(VistelControl::EnableScaleRotate());
    EXPECT_FALSE(anchor) << "no longer tracked: destroyed in the same frame";
    // The element was dropped after the fixed step of its frame, so the parked pose is read one
    // step later.
    Step(kFixed);
    EXPECT_EQ(Root(), kARParkPosition);
    EXPECT_FALSE(VistelControl::MarkerFound());
}

TEST_F(Follow, InGroundModeTheNextTrackedAnchorTakesOverInTheFrameTheCurrentOneIsLost) {
    ARTrackedElement* first = Anchor(0);
    Step(kFixed);
    // Made a frame after the first, which by then is already the current element.
    ARTrackedElement* second = Anchor(1);
    Steps(2, kFixed);
    ASSERT_EQ(follow->currentElement.get(), first) << "a later one does not replace it";
    first->gameObject()->SetActive(false);
    Step(kFixed);
    EXPECT_EQ(follow->currentElement.get(), second);
    // The lost element is dropped, with its log line, before the search for another, so the line
    // appears even though a successor is found in the same frame.
    EXPECT_TRUE(logs->Has("ARTrackedFollow no follow"));
    Step(kFixed);
    EXPECT_NEAR(Root().x, 1, 1e-4f);
}

TEST_F(Follow, InMarkerModeALostImageIsDestroyedAndTheProductParkedWithoutTheLog) {
    control->SwitchARMarkerModeMarker();
    Step(kFixed);
    sim->PlaceMarker("vistel.lamp", {0, 0, 0.2f}, 180);
    sim->PlaceMarker("vistel.speaker", {0.3f, 0, 0.2f}, 180);
    Steps(3, kFixed);
    ARTrackedElement* lamp = MarkerElement("vistel.lamp");
    ASSERT_NE(lamp, nullptr);
    ASSERT_EQ(follow->currentElement.get(), lamp) << "the first one found";
    EXPECT_NEAR(glm::distance(Root(), Vec3(0, 0, 0.2f)), 0, 1e-4f);
    Steps(5, kFixed);
    EXPECT_EQ(follow->currentElement.get(), lamp) << "a followed marker is never replaced while it lives";

    logs->Clear();
    sim->RemoveMarker("vistel.lamp");
    Step(kFixed);  // lost: the image's object is gone before the frame's fixed step
    // The hand-over costs one step at the parked position: the fixed step finds the lamp gone, and
    // the speaker is chosen only later in that frame.
    EXPECT_EQ(Root(), kARParkPosition) << "parked at the next fixed step, though another marker is tracked";
    EXPECT_FALSE(logs->Has("ARTrackedFollow no follow"));
    EXPECT_EQ(follow->currentElement.get(), MarkerElement("vistel.speaker")) << "then the other marker";
    Step(kFixed);
    EXPECT_NEAR(glm::distance(Root(), Vec3(0.3f, 0, 0.2f)), 0, 1e-4f);
}

TEST_F(Follow, AMarkerSeenInGroundModeOffersTheSwitchOncePerSighting) {
    sim->PlaceMarker("vistel.lamp", {0, 0, 0.2f}, 180);
    Steps(2, kFixed);
    EXPECT_EQ(logs->Count("ARTrackedFollow marker found: vistel.lamp in ground mode, switching"), 1);
    Steps(5, kFixed);
    EXPECT_TRUE(VistelModal::Busy());
    EXPECT_EQ(VistelModal::CurrentBuffer.txt, "Marker Modus einschalten?");
    // The marker stays in view for all these frames, so without the check for an open question
    // each frame could add another.
    EXPECT_TRUE(VistelModal::ModalBuffers.empty()) << "nothing more while the question shows";
    EXPECT_EQ(logs->Count("ARTrackedFollow marker found: vistel.lamp in ground mode, switching"), 1);

    // No: the element is ignored, destroyed, and not asked about again.
    Ref<ARTrackedElement> lamp = MarkerElement("vistel.lamp");
    modal->OnNo();
    Steps(5, kFixed);
    EXPECT_FALSE(lamp);
    EXPECT_FALSE(VistelModal::Busy());
    EXPECT_EQ(logs->Count("ARTrackedFollow marker found: vistel.lamp in ground mode, switching"), 1);

    // Out of view and back: a new sighting, asked again; yes switches to marker placement.
    sim->SetCameraPose({{0, 1.5f, -1.5f}, CameraRotation(180, -40)});
    // A yaw of 180 degrees turns the camera away from the marker. Without this gap the refused
    // sighting would simply go on and no new question would come.
    Steps(2, kFixed);
    sim->SetCameraPose({{0, 1.5f, -1.5f}, CameraRotation(0, -40)});
    Steps(3, kFixed);
    ASSERT_TRUE(VistelModal::Busy());
    modal->OnYes();
    EXPECT_FALSE(VistelControl::UseGroundPlane);
    ASSERT_TRUE(StepUntil([&] { return VistelControl::MarkerFound(); }));
    EXPECT_NEAR(glm::distance(Root(), Vec3(0, 0, 0.2f)), 0, 1e-4f) << "the product on the marker";
}

TEST_F(Follow, TwoMarkersSeenInOneFrameEachQueueAQuestion) {
    sim->PlaceMarker("vistel.lamp", {0, 0, 0.2f}, 180);
    sim->PlaceMarker("vistel.speaker", {0.3f, 0, 0.2f}, 180);
    Steps(2, kFixed);
    EXPECT_TRUE(logs->Has("ARTrackedFollow marker found: vistel.lamp in ground mode, switching"));
    EXPECT_TRUE(logs->Has("ARTrackedFollow marker found: vistel.speaker in ground mode, switching"));
    EXPECT_TRUE(VistelModal::Busy());
    // Both markers were found before the dialog had taken up a question, so two were queued: one
    // is now on screen and 2 - 1 = 1 waits.
    EXPECT_EQ(VistelModal::ModalBuffers.size(), 1u);
}

TEST_F(Follow, ChangingTheRigOrThePlacementModeEmptiesTheQueue) {
    // The order matters, as all cases share one controller. SetUp has already built the AR rig,
    // and building it again changes nothing, so the default rig has to come first; likewise marker
    // mode comes before the return to ground mode.
    struct Case {
        const char* name;
        std::function<void(VistelControl&)> act;
    } cases[] = {
        {"DefaultRig", [](VistelControl& c) { c.BuildDefaultCamera(); }},
        {"ARRig", [](VistelControl& c) { c.BuildARCamera(); }},
        {"MarkerMode", [](VistelControl& c) { c.SwitchARMarkerModeMarker(); }},
        {"GroundMode", [](VistelControl& c) { c.SwitchARMarkerModeGround(); }},
    };
    for (const Case& c : cases) {
        VistelModal::ShowModal("one", {});
        VistelModal::ShowModal("two", {});
        // No frame has run since the two calls above, so both questions are still queued when the
        // switch empties the queue.
        c.act(*control);
        EXPECT_TRUE(VistelModal::ModalBuffers.empty()) << c.name;
        Step(kFixed);
    }
}

TEST_F(Follow, SecondaryAnchorsAreFollowedWithTheirOwnPermission) {
    ARTrackedElement* e = Anchor(0);
    Object* second = Object::Create("Secondary", e->gameObject());
    second->transform().SetLocalPosition({0, 0.25f, 0});
    e->secondaryTarget = &second->transform();
    // An ordinary anchor allows scaling and rotating, so the false read below can only come from
    // this flag.
    e->allowSecondaryScaleRotate = false;
    product->useSecondaryAnchors = true;
    Steps(2, kFixed);
    // The anchor lies on the floor at y = 0 and is turned about the vertical axis only, so the
    // secondary target's offset gives 0 + 0.25.
    EXPECT_NEAR(Root().y, 0.25f, 1e-4f);
    EXPECT_FALSE(VistelControl::EnableScaleRotate());
}

TEST_F(Follow, ResettingTheFollowDropsTheElementInARAndRestoresTheStartInTheDefaultView) {
    Anchor(0);
    Steps(3, kFixed);
    ASSERT_TRUE(VistelControl::MarkerFound());
    logs->Clear();
    // No frame follows before the checks: the reset itself parks the root and clears MarkerFound,
    // without waiting for a fixed step.
    follow->ResetFollow();
    EXPECT_FALSE(follow->currentElement);
    EXPECT_FALSE(VistelControl::MarkerFound());
    EXPECT_EQ(Root(), kARParkPosition);
    // The whole log is compared, so the order counts too: the element is dropped first, then the
    // reset is reported.
    EXPECT_EQ(logs->Texts(), (std::vector<std::string>{"ARTrackedFollow no follow", "ARTrackedFollow reset follow"}));

    // The default view: back to where the root stood at the follower's first run (the
    // origin here), the scale as it is.
    attach->transform().SetLocalScale(Vec3(3));
    control->BuildDefaultCamera();
    // Also read without a Step, as building the default rig resets the follower within the call.
    EXPECT_EQ(Root(), Vec3(0));
    EXPECT_EQ(attach->transform().localScale(), Vec3(3));
    EXPECT_TRUE(logs->Has("ARTrackedFollow reset follow"));
}

}  // namespace
}  // namespace vistel::test
