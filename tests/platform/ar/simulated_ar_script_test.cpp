// The `ar ...` script steps on the simulated session.

#include "platform/ar/simulated_ar_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ar/ar_fixture.h"
#include "platform/core/transform.h"
#include "platform/store/settings.h"

namespace vistel::test {
namespace {

using Verb = ArScriptStep::Verb;

// Each test builds a step from its verb, runs it on the fixture's simulated session, and reads the
// outcome from the provider or, after a frame, from the rig's components.
class ArScriptSteps : public ArTest {
protected:
    // The script handler and the settings are static, so what the install test sets would
    // otherwise carry over into the next test.
    ~ArScriptSteps() override {
        ArScript::ResetStatics();
        Settings::Reset();
    }
    // Hides the base class's Step(), which is why a frame is written EngineTest::Step() in these
    // tests.
    static ArScriptStep Step(Verb verb) {
        ArScriptStep s;
        s.verb = verb;
        return s;
    }
    // Runs the step and its frames until it says it has finished; the frames it took.
    int RunToEnd(const ArScriptStep& s) {
        auto started = RunSimulatedArStep(*sim, s);
        EXPECT_TRUE(started) << started.error();
        // An empty function means the step was complete as soon as it started. A failed start also
        // gives 0, but the expectation above has then already failed the test.
        if (!started || !*started) return 0;
        int frames = 0;
        // The limit turns a step that never finishes into a wrong frame count instead of a hang.
        while (!(*started)() && frames < 1000) {
            EngineTest::Step();
            ++frames;
        }
        return frames;
    }
};

TEST_F(ArScriptSteps, EveryStepChangesTheSimulatedSession) {
    ArRig rig = BuildArRig();
    EngineTest::Step();

    ArScriptStep marker = Step(Verb::Marker);
    marker.name = "vistel.lamp";
    marker.position = {0, 0, 0.2f};
    marker.yaw = 180;
    EXPECT_EQ(RunToEnd(marker), 0);
    EngineTest::Step();
    EXPECT_EQ(rig.images->trackableCount(), 1u);

    ArScriptStep lost = Step(Verb::MarkerLost);
    lost.name = "vistel.lamp";
    EXPECT_EQ(RunToEnd(lost), 0);
    EngineTest::Step();
    EXPECT_EQ(rig.images->trackableCount(), 0u);
    // Called directly because RunToEnd would report this expected failure as a test failure.
    auto again = RunSimulatedArStep(*sim, lost);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "there is no marker vistel.lamp");

    ArScriptStep delay = Step(Verb::PlaneAfter);
    delay.seconds = 0.25;
    RunToEnd(delay);
    EXPECT_DOUBLE_EQ(sim->planeDelay(), 0.25);

    ArScriptStep tracking = Step(Verb::Tracking);
    tracking.word = "lost";
    RunToEnd(tracking);
    EXPECT_TRUE(sim->trackingLost());
    tracking.word = "found";
    RunToEnd(tracking);
    EXPECT_FALSE(sim->trackingLost());

    ArScriptStep availability = Step(Verb::Availability);
    availability.word = "install";
    RunToEnd(availability);
    EXPECT_EQ(sim->availability(), ArAvailability::NeedsInstall);
}

TEST_F(ArScriptSteps, ACameraMoveEndsWhenTheCameraArrives) {
    ArRig rig = BuildArRig();
    EngineTest::Step();
    ArScriptStep cam = Step(Verb::Camera);
    cam.position = {1, 1.2f, -1};
    cam.yaw = 30;
    cam.pitch = -45;
    cam.seconds = 0.5;
    int frames = RunToEnd(cam);
    // 0.5 s is four frames of 0.125 s; the range leaves room for the frame in which the move
    // starts.
    EXPECT_GE(frames, 4);
    EXPECT_LE(frames, 6);
    Vec3 p = rig.camera->transform()->position();
    EXPECT_NEAR(p.x, 1, 1e-4f);
    EXPECT_NEAR(p.z, -1, 1e-4f);
    Vec3 f = rig.camera->transform()->forward();
    EXPECT_NEAR(f.y, -std::sin(45 * 0.0174533f), 1e-4f);

    // Without a running session the camera is placed at once.
    rig.session->SetEnabled(false);
    // The step still asks for 0.5 s, yet must take no frames. The pose is read from the provider
    // because no frame has run to carry it to the rig's camera.
    cam.position = {2, 1, 0};
    EXPECT_EQ(RunToEnd(cam), 0);
    EXPECT_EQ(sim->devicePose().position, Vec3(2, 1, 0));
}

TEST_F(ArScriptSteps, ARoomFileReplacesTheRoomAndABadOneFailsTheStep) {
    namespace fs = std::filesystem;
    fs::path file = fs::temp_directory_path() / ("vistel_ar_room_" + std::to_string(::getpid()) + ".json");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // step reads it.
    std::ofstream(file) << R"({"markers": [{"name": "vistel.lamp", "position": [0, 0, 0.5]}], "planeAfter": 3})";
    ArScriptStep room = Step(Verb::Room);
    room.file = file.string();
    RunToEnd(room);
    fs::remove(file);
    EXPECT_EQ(sim->room().markers.size(), 1u);
    EXPECT_DOUBLE_EQ(sim->planeDelay(), 3);
    EXPECT_TRUE(logs->HasSubstring("Simulated AR: room "));

    // The same path again, now that the file has been removed.
    room.file = file.string();
    auto failed = RunSimulatedArStep(*sim, room);
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find(file.string()), std::string::npos);
}

TEST_F(ArScriptSteps, InstallingTheSimulatedSessionRegistersTheStepsAndHonoursTheSetting) {
    // Has to come before the install, which takes the starting availability from this setting.
    Settings::Set("ar", "unsupported");
    InstallSimulatedAr();
    ASSERT_TRUE(ArScript::HasHandler());
    ASSERT_NE(ArDevice::Simulated(), nullptr);
    EXPECT_EQ(ArDevice::Provider().CheckAvailability(), ArAvailability::Unsupported);
    ArScriptStep availability = Step(Verb::Availability);
    availability.word = "supported";
    // Goes through the registered handler, not straight to RunSimulatedArStep as the other tests
    // do.
    ASSERT_TRUE(ArScript::Run(availability));
    EXPECT_EQ(ArDevice::Provider().CheckAvailability(), ArAvailability::Supported);
}

TEST_F(ArScriptSteps, WalkingMovesAlongTheWayTheCameraFacesAndTurnsIt) {
    sim->SetCameraPose({{0, 1.4f, 0}, CameraRotation(90, -30)});
    // One metre along the ground gives x = 1. Along the tilted view it would give x = cos 30° ≈
    // 0.87 and sink by 0.5.
    sim->Walk(1, 0, 0, 0);
    EXPECT_NEAR(sim->devicePose().position.x, 1, 1e-4f);
    EXPECT_NEAR(sim->devicePose().position.y, 1.4f, 1e-4f) << "over the ground, not into it";
    // The sideways move uses the heading from before the turn: half a metre to the right at yaw 90
    // is z = -0.5, while at the new yaw of 0 it would go along x. The tilt would be -30 - 70 =
    // -100 and is held at -85.
    sim->Walk(0, 0.5f, -90, -70);
    EXPECT_NEAR(sim->devicePose().position.z, -0.5f, 1e-4f) << "right of a camera facing +x is -z";
    Vec3 f = sim->devicePose().forward();
    EXPECT_NEAR(f.x, 0, 1e-3f);
    EXPECT_NEAR(std::asin(f.y) * 57.2958f, -85, 1e-2f) << "the tilt stops at 85 degrees";
}

}  // namespace
}  // namespace vistel::test
