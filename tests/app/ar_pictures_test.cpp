// Pictures of the AR view in every language: a demo product opened by hand, the AR rig
// switched on over the demo's simulated room, the room scan, the reticle on the found
// floor, the product placed with a tap and seen from two places, pinched larger, and a
// marker recognised in floor placement: the question, then the product on the marker;
// and the same view with the phone turned to landscape.

#include <gtest/gtest.h>

#include "app/demo_product_fixture.h"
#include "app/vistel_modal.h"
#include "ar/ar_raycast_reference_point.h"
#include "ar/ar_tracked_element.h"
#include "ar/ar_tracked_follow.h"
#include "platform/ar/ar_device.h"
#include "platform/ar/simulated_ar_provider.h"
#include "platform/core/object.h"
#include "platform/input/input.h"

namespace vistel::test {
namespace {

class ArPictures : public DemoProductTest {
protected:
    void SetUp() override {
        DemoProductTest::SetUp();
        // The demo's room with its marker pictures, as run-app.sh lays them out.
        fs::copy_file(fs::path(VISTEL_DEMO_AR) / "room.json", fs::path(arDir.path()) / "room.json");
        const RunResult media = RunProgram({Program("vistel-demo-media"), "--ar", arDir.path()});
        ASSERT_EQ(media.exitCode, 0) << media.err;
    }
    void OpenInAr(const std::string& product, const std::string& language) {
        ASSERT_NO_FATAL_FAILURE(Open(product, language));
        auto room = SimRoom::Load((fs::path(arDir.path()) / "room.json").string());
        ASSERT_TRUE(room) << room.error();
        sim = std::make_shared<SimulatedArProvider>(std::move(*room));
        ArDevice::SetProvider(sim);
        Control().ToggleUseAR();
        ASSERT_TRUE(VistelControl::IsCameraInstanceAR());
    }
    Object* Reticle() const {
        auto* p = Control().cameraInstance->GetComponentInChildren<ARRaycastReferencePoint>(true);
        return p ? p->placeMarker.get() : nullptr;
    }
    Vec3 ProductAt() const { return Control().attachRoot->parent()->position(); }
    void Tap(Vec2 at) {
        Input::FingerDown(0, at);
        Step(k60);
        Input::FingerUp(0, at);
        Steps(2, k60);
    }
    TempDir arDir;
    std::shared_ptr<SimulatedArProvider> sim;
};

TEST_F(ArPictures, APlacedProductStandsInTheRoomAndMovesOntoAMarkerInEveryLanguage) {
    for (const char* language : {"DE", "EN", "ES", "PL"}) {
        SCOPED_TRACE(language);
        const std::string name = std::string(language) + "_ar_";
        ASSERT_NO_FATAL_FAILURE(OpenInAr("vistel.speaker", language));
        Steps(60, k60);
        EXPECT_EQ(ProductAt(), kARParkPosition) << "nothing placed yet";
        Picture(name + "1_scan");

        // The intro (4.5 s), then 1.5 s of settling: the reticle on the found floor.
        ASSERT_TRUE(RunUntil([&] { return Reticle() && Reticle()->activeSelf(); }, 600, k60));
        Steps(30, k60);
        Picture(name + "2_reticle");
        const Vec3 at = Reticle()->transform().position();

        Tap({540, 700});
        ASSERT_TRUE(RunUntil([] { return VistelControl::MarkerFound(); }, 60, k60));
        EXPECT_NEAR(glm::distance(ProductAt(), at), 0, 1e-3f);
        EXPECT_FALSE(Reticle()->activeSelf());
        Steps(60, k60);
        Picture(name + "3_placed");

        // Walked round to the product's left, looking at it.
        sim->SetCameraPose({at + Vec3(-1.6f, 1.35f, -0.9f), CameraRotation(60.6f, -36.3f)}, 1);
        Steps(90, k60);
        EXPECT_NEAR(glm::distance(ProductAt(), at), 0, 1e-3f) << "the anchor stays where it was made";
        Picture(name + "4_placed_side");

        // Two fingers spread (the first one moving, so nothing pans): the product grows.
        const float before = VistelProductControl::Instance()->scaleRoot->localScale().x;
        Input::FingerDown(0, {640, 960});
        Input::FingerDown(1, {840, 960});
        Step(k60);
        for (int i = 1; i <= 30; ++i) {
            Input::FingerMove(0, {640.0f - 15 * float(i), 960});
            Step(k60);
        }
        Input::FingerUp(0, {190, 960});
        Input::FingerUp(1, {840, 960});
        Steps(30, k60);
        EXPECT_GT(VistelProductControl::Instance()->scaleRoot->localScale().x, before);
        Picture(name + "5_pinched");

        // A marker laid down in view: the switch is offered; yes puts the product on it.
        sim->SetCameraPose({at + Vec3(0, 1.3f, -1.5f), CameraRotation(0, -40)}, 0.5);
        Steps(40, k60);
        const Vec3 card = at + Vec3(0.3f, 0, -0.6f);
        sim->PlaceMarker("vistel.lamp", card, 180);
        ASSERT_TRUE(RunUntil([] { return VistelModal::Busy(); }, 60, k60));
        Steps(40, k60);
        Picture(name + "6_question");
        VistelModal::Instance()->OnYes();
        ASSERT_TRUE(RunUntil([&] { return glm::distance(ProductAt(), card) < 1e-3f; }, 240, k60));
        EXPECT_FALSE(VistelControl::UseGroundPlane);
        sim->SetCameraPose({card + Vec3(-0.3f, 1.0f, -1.0f), CameraRotation(16.7f, -44)}, 0.5);
        Steps(60, k60);
        EXPECT_NEAR(glm::distance(ProductAt(), card), 0, 1e-3f) << "the marker stays followed";
        Picture(name + "7_marker");
        // The camera turned away from the card: the product is parked out of sight and the
        // find hint asks for the marker (a tap would place nothing in marker placement).
        sim->SetCameraPose({card + Vec3(-0.3f, 1.0f, -1.0f), CameraRotation(196.7f, -44)}, 0.5);
        ASSERT_TRUE(RunUntil([] { return !VistelControl::MarkerFound(); }, 120, k60));
        Steps(60, k60);
        EXPECT_EQ(ProductAt(), kARParkPosition);
        auto* hint = Find("FeatureCanvas/FindHint/Content/Text")->GetComponent<Text>();
        EXPECT_EQ(hint->text, VistelAssetLoader::Config()->GetString("ar.find", "")) << "the marker's hint";
        EXPECT_FALSE(hint->text.empty());
        Picture(name + "8_marker_out_of_view");
        // The next language starts from the 3D view again (the flags outlive "Main").
        VistelControl::UseGroundPlane = true;
        VistelControl::isCameraInstanceAR = false;
    }
}

// The phone turned to landscape in AR: the room scan, the reticle, the placed product and
// the switch question, in every language.
TEST_F(ArPictures, TheArViewInLandscapeInEveryLanguage) {
    for (const char* language : {"DE", "EN", "ES", "PL"}) {
        SCOPED_TRACE(language);
        const std::string name = std::string("landscape_") + language + "_ar_";
        ASSERT_NO_FATAL_FAILURE(OpenInAr("vistel.speaker", language));
        Turn(1920, 1080);
        Steps(60, k60);
        Picture(name + "1_scan");
        ASSERT_TRUE(RunUntil([&] { return Reticle() && Reticle()->activeSelf(); }, 600, k60));
        Steps(30, k60);
        Picture(name + "2_reticle");
        const Vec3 at = Reticle()->transform().position();
        Tap({960, 540});
        ASSERT_TRUE(RunUntil([] { return VistelControl::MarkerFound(); }, 60, k60));
        EXPECT_NEAR(glm::distance(ProductAt(), at), 0, 1e-3f);
        Steps(60, k60);
        Picture(name + "3_placed");
        sim->SetCameraPose({at + Vec3(0, 1.3f, -1.5f), CameraRotation(0, -40)}, 0.5);
        Steps(40, k60);
        sim->PlaceMarker("vistel.lamp", at + Vec3(0.3f, 0, -0.6f), 180);
        ASSERT_TRUE(RunUntil([] { return VistelModal::Busy(); }, 60, k60));
        Steps(40, k60);
        Picture(name + "4_question");
        VistelModal::Instance()->OnNo();
        Turn(1080, 1920);
        VistelControl::UseGroundPlane = true;
        VistelControl::isCameraInstanceAR = false;
    }
}

}  // namespace
}  // namespace vistel::test
