// The product controller in the main scene: its first run and hand-over, the motion
// step the application controller runs each frame (one-finger turning with braking,
// the turn to the front, tilt, the idle orbit behind the list, the screen-facing test),
// at the phone's frame rate and at a slow one; and a product scene run on its own.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/main_scene_fixture.h"
#include "app/vistel_control.h"
#include "chapters/default_camera_default_position.h"
#include "content/vistel_asset_loader.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/media/video_player.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_document.h"
#include "product/vistel_feature.h"
#include "product/vistel_product_control.h"
#include "ui/canvas_group_fade.h"

namespace vistel::test {
namespace {

const char* kConfig = R"({"version": "4.1.2", "products": ["m1"], "languages": ["DE", "EN"]})";

// Overview 0; Front 1 (turn to the front at 180 degrees within 40); Still 2 (no turning);
// each with a fade of its own. The product's front is its +z.
const std::string kProduct = R"({"version": 1, "objects": [{
  "name": "m1", "components": [{"type": "VistelProductControl", "fields": {
     "productFeatures": [{"$ref": 20}, {"$ref": 21}, {"$ref": 22}],
     "attachRoot": {"$ref": 2}, "positionRoot": {"$ref": 3}, "scaleRoot": {"$ref": 4},
     "rotationGroup": {"$ref": 5}, "rotationCenterGroup": {"$ref": 6}, "initialScale": 0.75, "legalKey": "k",
     "player": {"$ref": 9}}},
     {"type": "VideoPlayer", "id": 9}],
  "children": [
    {"name": "AttachRoot", "id": 2, "children": [{"name": "PositionRoot", "id": 3, "children": [
      {"name": "ScaleRoot", "id": 4, "children": [{"name": "RotationGroup", "id": 5, "children": [
        {"name": "RotationCenter", "id": 6}]}]}]}]},
    {"name": "Overlays", "components": [{"type": "Canvas"}], "transform": {"type": "RectTransform"}, "children": [
      {"name": "F0", "components": [{"type": "CanvasGroupFade", "id": 100, "fields": {"m_group": {"$ref": 101},
        "duration": 0.25, "m_hiddenOnStart": true, "m_autoPlay": false}}, {"type": "CanvasGroup", "id": 101}],
       "transform": {"type": "RectTransform"}},
      {"name": "F1", "components": [{"type": "CanvasGroupFade", "id": 102, "fields": {"m_group": {"$ref": 103},
        "duration": 0.25, "m_hiddenOnStart": true, "m_autoPlay": false}}, {"type": "CanvasGroup", "id": 103}],
       "transform": {"type": "RectTransform"}}]},
    {"name": "Features", "children": [
      {"name": "Overview", "id": 20, "components": [{"type": "VistelFeature", "fields": {
         "mode": 0, "headline": "Overview", "fades": [{"$ref": 100}]}}]},
      {"name": "Front", "id": 21, "components": [{"type": "VistelFeature", "fields": {
         "mode": 1, "isFeature": true, "headline": "Front", "showFront": true, "fades": [{"$ref": 102}],
         "rootOffset": [0, 0.2, 0]}}]},
      {"name": "Still", "id": 22, "components": [{"type": "VistelFeature", "fields": {
         "mode": 2, "isFeature": true, "headline": "Still", "noRotation": true}}]}
    ]}]}]})";

// The product's yaw as the camera sees it: the signed angle from the camera's forward to
// the product's, about the camera's up, in [0, 360).
float Yaw(const VistelProductControl& p) {
    const Transform* cam = Camera::main()->transform();
    float a = math::SignedAngle(cam->forward(), p.rotationGroup->forward(), cam->up());
    return a < 0 ? a + 360 : a;
}

class ProductMotion : public MainSceneTest, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override {
        LoadMain();
        SetConfigReady(Config(kConfig));
        Step();
        product = OpenProduct("m1", kProduct);
        ASSERT_NE(product, nullptr);
        // The camera stays put, looking along +z: the product shows its back (yaw 0).
        DefaultCameraDefaultPosition::JumpTo(Vec3{0, 0.3f, -1}, Vec3{0, 0, 0});
        VistelControl::SetEnableScaleRotate(true);
        Frames(2);
    }
    void TearDown() override {
        while (Input::touchCount() > 0) {
            Input::FingerUp(0, {0, 0});
            Step(dt());
        }
    }
    double dt() const { return GetParam(); }
    void Frames(int n) { Steps(n, dt()); }
    int PerSecond() const { return int(std::lround(1 / dt())); }
    // One finger moving by `delta` pixels every frame for `frames` frames.
    void Drag(Vec2 delta, int frames) {
        Vec2 at{500, 900};
        Input::FingerDown(0, at);
        Step(dt());
        for (int i = 0; i < frames; ++i) {
            at += delta;
            Input::FingerMove(0, at);
            Step(dt());
        }
        Input::FingerUp(0, at);
    }
    VistelProductControl* product = nullptr;
};

TEST_P(ProductMotion, FirstRunTakesTheStartingPoseAndHandsTheFeaturesOver) {
    EXPECT_EQ(product->scaleRoot->localScale(), Vec3(0.75f));
    EXPECT_EQ(VistelProductControl::OriginalScale(), Vec3(0.75f));
    EXPECT_TRUE(logs->Has("VistelProductControl features ready."));
    EXPECT_TRUE(logs->Has("InitProduct : 3 states"));
    EXPECT_EQ(VistelControl::Mode(), 0);
    // The feature's offset is eased towards at the position rate.
    Control().SetMode(1);
    Frames(PerSecond() * 3);
    EXPECT_NEAR(product->positionRoot->localPosition().y, 0.2f, 0.002f);
}

// A drag turns the product about its up axis at the finger's speed in degrees per frame
// once the speed has caught up; when the finger lifts it brakes to a stop.
TEST_P(ProductMotion, OneFingerTurnsAndBrakes) {
    const float start = Yaw(*product);
    Drag({8, 0}, PerSecond() * 4);
    const VistelControl& c = Control();
    EXPECT_NEAR(c.rotSpeed.x, 8, 0.2f) << "caught up with the finger";
    EXPECT_NE(Yaw(*product), start);
    const float lifted = c.rotSpeed.x;
    Frames(PerSecond());
    EXPECT_LT(std::abs(c.rotSpeed.x), lifted * 0.01f) << "braked within a second";
    const float stopped = Yaw(*product);
    Frames(PerSecond());
    EXPECT_NEAR(Yaw(*product), stopped, 1.0f) << "what is left of the speed adds up to less than a degree";

    // Two fingers belong to the touch controller: the turn brakes meanwhile.
    Drag({8, 0}, PerSecond());
    const float speed = c.rotSpeed.x;
    Input::FingerDown(0, {500, 900});
    Input::FingerDown(1, {700, 900});
    Step(dt());
    for (int i = 0; i < PerSecond(); ++i) {
        Input::FingerMove(0, {500.0f + float(i + 1) * 8, 900});
        Step(dt());
    }
    EXPECT_LT(std::abs(c.rotSpeed.x), speed * 0.01f);
    Input::FingerUp(1, {700, 900});
}

TEST_P(ProductMotion, TheTurnToTheFrontRunsFramesNotSecondsAndStopsWithinItsTolerance) {
    // From the back (180 degrees off): 20 degrees a frame until within 60, then slower,
    // ending within the tolerance of 40 degrees; the same frames at any frame rate.
    Control().SetMode(1);
    int frames = 0;
    while (Control().showFront && frames < 100) {
        Frames(1);
        ++frames;
    }
    EXPECT_FALSE(Control().showFront);
    EXPECT_EQ(Control().rotSpeed, (Vec3{0, 0, 0}));
    EXPECT_LE(std::abs(Yaw(*product) - 180), 40.5f) << Yaw(*product);
    EXPECT_EQ(frames, 8) << "seven frames of 20 degrees (180 down to 40 away), and the one that stops";
    EXPECT_FALSE(Control().screenHidden) << "the front faces the viewer";

    // Already within the tolerance: over in the first frame.
    Control().SetMode(0);
    Control().SetMode(1);
    Frames(1);
    EXPECT_FALSE(Control().showFront);
    EXPECT_EQ(Control().rotSpeed, (Vec3{0, 0, 0}));
}

TEST_P(ProductMotion, TiltInTheCleanViewEasesBackWithTheInterfaceAndNothingTurnsWithoutRotation) {
    const Quat level = product->rotationCenterGroup->localRotation();
    VistelControl::HideUI = true;
    Drag({0, 6}, PerSecond());
    const float tilted = math::Angle(product->rotationCenterGroup->localRotation() * kForward, level * kForward);
    EXPECT_GT(tilted, 20.0f) << "a vertical drag tilts about the world's right axis";
    VistelControl::HideUI = false;
    Frames(PerSecond() * 2);
    EXPECT_LT(math::Angle(product->rotationCenterGroup->localRotation() * kForward, level * kForward), 0.1f);

    // A feature without rotation: neither drag nor tilt moves the product.
    Control().SetMode(2);
    const Quat turned = product->rotationGroup->localRotation();
    const Quat tilt = product->rotationCenterGroup->localRotation();
    VistelControl::HideUI = true;
    Drag({8, 8}, PerSecond());
    EXPECT_EQ(product->rotationGroup->localRotation(), turned);
    EXPECT_EQ(product->rotationCenterGroup->localRotation(), tilt);
}

TEST_P(ProductMotion, BehindTheListTheProductOrbitsThirtyDegreesASecond) {
    VistelControl::HideUI = true;
    Drag({0, 6}, PerSecond() / 2);
    Frames(PerSecond());
    Control().listVisible = true;
    const float start = Yaw(*product);
    Frames(PerSecond() * 2);
    float turned = Yaw(*product) - start;
    if (turned < 0) turned += 360;
    EXPECT_NEAR(turned, 60, 0.5f);
    EXPECT_LT(math::Angle(product->rotationCenterGroup->localRotation() * kForward,
                          product->rotationCenterGroupDefault * kForward),
              0.5f)
        << "the tilt returns to default";
    product->orbitInList = false;
    const float still = Yaw(*product);
    Frames(PerSecond());
    EXPECT_NEAR(Yaw(*product), still, 0.01f);
}

TEST_P(ProductMotion, TheScreenTurningAwayIsToldOnceEachWay) {
    // In a feature without turning, the product is set facing the viewer, then away.
    Control().SetMode(2);
    product->rotationGroup->SetRotation(math::LookRotation(-kForward));
    Frames(5);
    ASSERT_FALSE(Control().screenHidden);
    logs->Clear();
    product->rotationGroup->SetRotation(kIdentity);
    Frames(10);
    EXPECT_TRUE(Control().screenHidden);
    product->rotationGroup->SetRotation(math::LookRotation(-kForward));
    Frames(10);
    int hidden = 0, shown = 0;
    for (const auto& line : logs->Texts()) {
        hidden += line.rfind("screen hidden ", 0) == 0;
        shown += line.rfind("screen shown ", 0) == 0;
    }
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(shown, 1);
}

TEST_P(ProductMotion, GallerySoundFollowsTheFoundProduct) {
    VideoPlayer* player = product->player.get();
    ASSERT_NE(player, nullptr);
    VistelControl::SetMarkerFound(false);
    Frames(PerSecond() * 10);
    EXPECT_LT(player->GetDirectAudioVolume(0), 0.01f);
    VistelControl::SetMarkerFound(true);
    Frames(PerSecond() * 10);
    EXPECT_GT(player->GetDirectAudioVolume(0), 0.99f);
    // A mode change stops the gallery and blanks the surfaces; a player that is not
    // playing is left alone.
    logs->Clear();
    Control().SetMode(1);
    EXPECT_TRUE(logs->Has("VistelProductControl ClearVideo"));
    EXPECT_FALSE(player->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(FrameRates, ProductMotion, ::testing::Values(1.0 / 60, 1.0 / 20),
                         [](const auto& info) { return info.param < 0.03 ? std::string("At60") : std::string("At20"); });

// A product scene run without the application: its own mode switch, and no hand-over.
class ProductOnItsOwn : public MainSceneTest {};

TEST_F(ProductOnItsOwn, ShowModeSwitchesTheFeaturesFadesItself) {
    SetConfigReady(Config(kConfig));
    SceneManager::Register("m1", "products/m1.scene",
                           SceneDocument::Builder("m1", [] { return Result<std::string>(kProduct); }, nullptr));
    SceneManager::LoadSceneAsync("m1", LoadSceneMode::Additive);
    Steps(2);
    VistelProductControl* p = VistelProductControl::Instance();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(logs->Has(LogType::Warning, "VistelProductControl test run."));
    Transform* f0t = p->transform()->Find("Overlays/F0");
    Transform* f1t = p->transform()->Find("Overlays/F1");
    ASSERT_TRUE(f0t && f1t);
    auto* f0 = f0t->gameObject()->GetComponent<CanvasGroupFade>();
    auto* f1 = f1t->gameObject()->GetComponent<CanvasGroupFade>();
    f0->Show();
    p->ShowMode(1);
    EXPECT_TRUE(logs->Has(LogType::Warning, "VistelProductControl DEV ShowMode 1"));
    EXPECT_TRUE(f0->Hidden()) << "hidden at once";
    Steps(8);
    EXPECT_FALSE(f1->Hidden());
    EXPECT_FALSE(f1->Busy());
}

TEST_F(ProductOnItsOwn, TheProductWaitsForEveryFeature) {
    // The features wait for the configuration; so does the product's start.
    LoadMain();
    VistelAssetLoader::configReady = false;
    SceneManager::Register("m1", "products/m1.scene",
                           SceneDocument::Builder("m1", [] { return Result<std::string>(kProduct); }, nullptr));
    SceneManager::LoadSceneAsync("m1", LoadSceneMode::Additive);
    Steps(5);
    ASSERT_NE(VistelProductControl::Instance(), nullptr);
    EXPECT_FALSE(logs->HasSubstring("InitProduct"));
    SetConfigReady(Config(kConfig));
    Step();
    EXPECT_TRUE(logs->Has("VistelFeature Still ready"));
    Step();
    EXPECT_TRUE(logs->Has("InitProduct : 3 states")) << "at the next end of frame";
}

}  // namespace
}  // namespace vistel::test
