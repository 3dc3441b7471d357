// The 3D camera's home from the product's relative size, and its easing per frame.

#include <gtest/gtest.h>

#include <cmath>

#include "chapters/camera_keep_width.h"
#include "chapters/default_camera_default_position.h"
#include "platform/input/screen.h"
#include "platform/render/camera.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "support/engine_fixture.h"

namespace vistel::test {
namespace {

using Cam = DefaultCameraDefaultPosition;

// Drives the 3D camera through its static calls and compares its static destination or the
// transform it moves. The first frame of a camera overwrites the home position, so tests run one
// step before they set a destination. The statics outlive the camera object, and the destructor
// resets them so that no test starts with the values of another.
class DefaultCameraTest : public EngineTest {
protected:
    ~DefaultCameraTest() override { Cam::ResetStatics(); }
    Cam* MakeCamera(Vec3 at = {0, 1, 2}) {
        Object* o = Object::Create("Camera");
        o->transform().SetPosition(at);
        return o->AddComponent<Cam>();
    }
    static bool Near(Vec3 a, Vec3 b, float eps = 1e-5f) { return glm::length(a - b) < eps; }
};

TEST_F(DefaultCameraTest, HomeLiesBetweenTheNearAndFarViewpointsByRelativeSize) {
    Cam* cam = MakeCamera();
    Step();
    struct Row {
        float size;
        Vec3 home;
    };
    // Size 0 is the near viewpoint and 1 the far one. Half way gives y = (0.2 + 0.3) / 2 = 0.25
    // and z = (0.3 + 0.7) / 2 = 0.5; -2 and 7 end up at the nearer end.
    const Row rows[] = {{0, {0, 0.2f, 0.3f}},  {1, {0, 0.3f, 0.7f}},   {0.5f, {0, 0.25f, 0.5f}},
                        {-2, {0, 0.2f, 0.3f}}, {7, {0, 0.3f, 0.7f}}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.size);
        Cam::SetDestination(r.size);
        EXPECT_TRUE(Near(Cam::defaultPosition, r.home));
        EXPECT_TRUE(Near(Cam::targetPosition, r.home));
        EXPECT_TRUE(Near(Cam::defaultEulerAngles, {0, 180, 0}));
    }
    // A curve leaving 0..1 is clamped: home never leaves the box between the viewpoints.
    cam->positionCurve = Curve::Linear(0, -1, 1, 3);
    // The curve gives -1 at size 0 and 3 at size 1. Unclamped, the first would put home at z = 0.3
    // - 0.4 = -0.1.
    Cam::SetDestination(0);
    EXPECT_TRUE(Near(Cam::defaultPosition, {0, 0.2f, 0.3f}));
    Cam::SetDestination(1);
    EXPECT_TRUE(Near(Cam::defaultPosition, {0, 0.3f, 0.7f}));
    EXPECT_TRUE(logs->Has("DefaultCameraDefaultPosition.SetDestination 1"));
}

TEST_F(DefaultCameraTest, WithoutACameraSetDestinationDoesNothingAndJumpToFails) {
    Cam::SetDestination(1);
    // Still zero, since the call returns before it stores anything. JumpTo below differs: it
    // stores the destination first and then reports the error.
    EXPECT_EQ(Cam::defaultPosition, (Vec3{0, 0, 0}));
    EXPECT_TRUE(logs->Texts().empty());
    Cam::JumpTo({1, 2, 3}, {0, 90, 0});
    EXPECT_TRUE(logs->Has(LogType::Error, "DefaultCameraDefaultPosition.JumpTo no instance found"));
    EXPECT_EQ(Cam::targetPosition, (Vec3{1, 2, 3})) << "the destination is kept";
    EXPECT_FALSE(Cam::lerpToTarget);
}

TEST_F(DefaultCameraTest, TheRigsFirstRunBecomesHome) {
    // A value unlike the camera's own place, so that the check fails if the first frame leaves it
    // standing.
    Cam::targetPosition = Cam::defaultPosition = {5, 5, 5};
    MakeCamera({0, 1, 2});
    Step();
    EXPECT_EQ(Cam::defaultPosition, (Vec3{0, 1, 2}));
    EXPECT_EQ(Cam::targetPosition, (Vec3{0, 1, 2}));
}

// Each frame covers clamp(lerpSpeed × dt, 0, 1) of the remaining distance: 5 % per
// frame at 60 frames per second, 37.5 % at 8.
TEST_F(DefaultCameraTest, TheCameraEasesTowardsItsDestinationEachFrame) {
    for (double dt : {1.0 / 60, 0.125}) {
        SCOPED_TRACE(dt);
        Cam* cam = MakeCamera({0, 0, 0});
        // Records z = 0 as home, to which Reset returns further down. It must come before LerpTo,
        // whose destination the first frame would overwrite.
        Step(dt);
        Cam::LerpTo({0, 0, 10}, {0, 0, 0}, 3);
        float expected = 0;
        for (int i = 0; i < 10; ++i) {
            Step(dt);
            // With 3 / 60 = 0.05 the camera stands at 0.5 and then 0.975; with 3 × 0.125 = 0.375
            // at 3.75 and then 6.09375.
            expected += (10 - expected) * static_cast<float>(3 * dt);
            EXPECT_NEAR(cam->transform()->position().z, expected, 1e-4f) << "frame " << i;
        }
        // JumpTo places at once and stops the easing; Reset eases home again from there.
        Cam::JumpTo({0, 0, -4}, {0, 0, 0});
        Step(dt);
        EXPECT_EQ(cam->transform()->position().z, -4);
        // A second frame shows that the camera really rests there and does not creep on towards
        // the old destination.
        Step(dt);
        EXPECT_EQ(cam->transform()->position().z, -4);
        Cam::Reset();
        EXPECT_EQ(Cam::lerpSpeed, Cam::defaultLerpSpeed);
        Step(dt);
        // Home is at 0, so with a step of 0.125 s the camera moves from -4 to -4 + 1.5 = -2.5. The
        // 3 here has to match defaultLerpSpeed.
        EXPECT_NEAR(cam->transform()->position().z, -4 + 4 * static_cast<float>(3 * dt), 1e-4f);
        // Removed at once, so that the next round has only its own camera.
        DestroyImmediate(cam->gameObject());
    }
    // A rate that would overshoot snaps.
    Cam* cam = MakeCamera({0, 0, 0});
    Step(0.125);
    // 20 × 0.125 = 2.5 is clamped to 1, so a single frame covers the whole way, for the angle too.
    Cam::LerpTo({0, 0, 10}, {0, 90, 0}, 20);
    Step(0.125);
    EXPECT_NEAR(cam->transform()->position().z, 10, 1e-5f);
    EXPECT_NEAR(cam->transform()->eulerAngles().y, 90, 1e-3f);
}

// The 3D view keeps the width it was framed with on a taller screen, and its field of
// view on the framing's shape and on wider ones; turning back and forth never drifts.
class CameraKeepWidthTest : public EngineTest {
protected:
    ~CameraKeepWidthTest() override { Screen::ResetStatics(); }
};

TEST_F(CameraKeepWidthTest, WidensTheFieldOfViewOnlyOnScreensNarrowerThanTheFraming) {
    Object* o = Object::Create("Camera");
    auto* camera = o->AddComponent<Camera>();
    auto* keep = o->AddComponent<CameraKeepWidth>();
    keep->fieldOfView = 50;
    keep->referenceAspect = 1080.0f / 1920.0f;
    // Horizontal angle from the vertical one: half the angle's tangent scales with the aspect. 50
    // degrees at 1080 by 1920 give about 29.4.
    const auto horizontal = [](float vertical, float aspect) {
        return glm::degrees(2 * std::atan(std::tan(glm::radians(vertical) / 2) * aspect));
    };
    const float framedWidth = horizontal(50, 1080.0f / 1920.0f);
    struct Case {
        int width, height;
        bool widened;
    };
    // Only 1080 by 2340 (0.46) and 720 by 1600 (0.45) are narrower than the framing's 0.5625; the
    // first needs about 59.2 degrees to keep the width. The last case repeats the first, so a
    // field of view computed from the previous one instead of from the framing would show.
    for (const Case c : {Case{1080, 1920, false}, Case{1080, 2340, true}, Case{1920, 1080, false},
                         Case{720, 1600, true}, Case{1536, 2048, false}, Case{1080, 1920, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Screen::SetSize(c.width, c.height);
        Step(1.0 / 60);
        if (c.widened) {
            EXPECT_GT(camera->fieldOfView, 50);
            EXPECT_NEAR(horizontal(camera->fieldOfView, float(c.width) / float(c.height)), framedWidth, 1e-3f);
        } else {
            EXPECT_FLOAT_EQ(camera->fieldOfView, 50);
        }
    }
}

}  // namespace
}  // namespace vistel::test
