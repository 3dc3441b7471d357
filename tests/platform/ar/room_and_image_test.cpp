// Room files of the simulated session and its camera image.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/ar/simulated_ar_provider.h"
#include "platform/ar/simulated_camera_image.h"
#include "platform/ar/simulated_room.h"
#include "platform/media/image_decode.h"
#include "platform/media/texture.h"

namespace vistel::test {
namespace {

namespace fs = std::filesystem;

class RoomFiles : public ::testing::Test {
protected:
    RoomFiles() : dir(fs::temp_directory_path() / ("vistel_room_" + std::to_string(::getpid()))) {
        fs::create_directories(dir / "markers");
    }
    ~RoomFiles() override { fs::remove_all(dir); }
    void Write(const std::string& rel, const std::string& bytes) {
        std::ofstream(dir / rel, std::ios::binary) << bytes;
    }
    void WritePng(const std::string& rel, uint8_t r, uint8_t g, uint8_t b) {
        DecodedImage img{4, 4, std::vector<uint8_t>(64)};
        for (size_t i = 0; i < 16; ++i) {
            img.rgba[i * 4] = r;
            img.rgba[i * 4 + 1] = g;
            img.rgba[i * 4 + 2] = b;
            img.rgba[i * 4 + 3] = 255;
        }
        auto png = EncodePng(img);
        ASSERT_TRUE(png);
        Write(rel, std::string(png->begin(), png->end()));
    }
    fs::path dir;
};

TEST_F(RoomFiles, ARoomFileGivesItsFloorWallsSurfacesMarkersAndCamera) {
    WritePng("markers/lamp.png", 255, 0, 0);
    Write("room.json", R"({
        "floor": {"height": 0.1, "size": [5, 7], "pattern": "tiles"},
        "walls": [{"from": [-2, 3], "to": [2, 3], "height": 2.4}],
        "surfaces": [{"center": [1, 0.7, 1], "size": [1, 0.5], "yaw": 15}],
        "pictures": [{"name": "lamp", "image": "markers/lamp.png", "size": [0.3, 0.2]}],
        "markers": [{"name": "lamp", "position": [0.5, 0.1, 1], "yaw": 180},
                    {"name": "other", "position": [0, 0.1, 0], "size": [0.1, 0.1]}],
        "camera": {"position": [0, 1.2, -1], "yaw": 90, "pitch": -20},
        "planeAfter": 0.5
    })");
    auto room = SimRoom::Load((dir / "room.json").string());
    ASSERT_TRUE(room) << room.error();
    EXPECT_FLOAT_EQ(room->floor.height, 0.1f);
    EXPECT_EQ(room->floor.pattern, "tiles");
    ASSERT_EQ(room->walls.size(), 1u);
    EXPECT_FLOAT_EQ(room->walls[0].height, 2.4f);
    ASSERT_EQ(room->surfaces.size(), 1u);
    ASSERT_EQ(room->markers.size(), 2u);
    const SimMarker& lamp = room->markers[0];
    ASSERT_TRUE(lamp.texture);
    EXPECT_EQ(lamp.texture->GetPixel(1, 1), Color::Red());
    EXPECT_FLOAT_EQ(lamp.size.x, 0.3f) << "a marker takes its picture's size";
    EXPECT_FALSE(room->markers[1].texture) << "no picture of that name";
    EXPECT_FLOAT_EQ(room->markers[1].size.x, 0.1f);
    Vec3 f = room->camera.forward();
    EXPECT_GT(f.x, 0.9f) << "yaw 90 looks along +x";
    EXPECT_LT(f.y, -0.3f) << "negative pitch looks down";
    EXPECT_DOUBLE_EQ(room->planeAfter, 0.5);
}

TEST_F(RoomFiles, AnEmptyDocumentIsTheDefaultRoom) {
    auto room = SimRoom::Parse("{}", dir.string());
    ASSERT_TRUE(room) << room.error();
    SimRoom def = SimRoom::Default();
    EXPECT_EQ(room->walls.size(), def.walls.size());
    EXPECT_EQ(room->camera, def.camera);
    EXPECT_TRUE(room->markers.empty());
    auto bare = SimRoom::Parse(R"({"walls": []})", dir.string());
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->walls.empty()) << "an empty list means no walls";
}

TEST_F(RoomFiles, BadRoomsFailWithAReason) {
    Write("markers/not-an-image.png", "hello");
    struct Case {
        const char* name;
        const char* json;
        const char* says;
    } cases[] = {
        {"NotJson", "{", ""},
        {"WrongShape", R"({"floor": {"size": [1]}})", "size"},
        {"NegativeDelay", R"({"planeAfter": -1})", "planeAfter"},
        {"MarkerWithoutName", R"({"markers": [{"position": [0, 0, 0]}]})", "marker without a name"},
        {"MissingPicture", R"({"pictures": [{"name": "a", "image": "markers/none.png"}]})", "picture a"},
        {"PictureThatIsNoImage", R"({"pictures": [{"name": "a", "image": "markers/not-an-image.png"}]})", "picture a"},
    };
    for (const Case& c : cases) {
        auto room = SimRoom::Parse(c.json, dir.string());
        ASSERT_FALSE(room) << c.name;
        EXPECT_NE(room.error().find(c.says), std::string::npos) << c.name << ": " << room.error();
    }
    auto missing = SimRoom::Load((dir / "none.json").string());
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("none.json"), std::string::npos);
}

// The sanitizers reserve their shadow memory as address space.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizer = true;
#else
constexpr bool kSanitizer = false;
#endif
#else
constexpr bool kSanitizer = false;
#endif

// In a death-test child: loads the room under a 512 MiB address-space limit and a 3 s
// alarm; exits 0 when the load failed with a reason, 1 when it succeeded. The child's own
// fixture folder goes first, as its destructor never runs. Under a sanitizer only the
// alarm holds (and the sanitizer's own allocation limits).
[[noreturn]] void LoadLimited(const std::string& path, const fs::path& childFolder) {
    if (!kSanitizer) {
        rlimit as{};
        as.rlim_cur = as.rlim_max = 512ull << 20;
        ::setrlimit(RLIMIT_AS, &as);
    }
    ::alarm(3);
    const bool loaded = bool(SimRoom::Load(path));
    std::error_code ec;
    fs::remove_all(childFolder, ec);
    std::_Exit(loaded ? 1 : 0);
}

// A room, or a picture it names, that is a device or a pipe rather than a file fails with a
// reason at once: it is neither read without end (the process runs out of memory) nor
// waited on (a pipe nobody writes blocks the frame loop, and SIGTERM with it). Each case
// runs in a child with a 512 MiB address-space limit, so that a fault ends the child only.
TEST_F(RoomFiles, RoomsAndPicturesThatAreNoRegularFilesFailAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string fifo = (dir / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Write("zero.json", R"({"pictures": [{"name": "z", "image": "/dev/zero"}]})");
    Write("pipe.json", R"({"pictures": [{"name": "p", "image": "pipe"}]})");
    struct Case {
        const char* name;
        std::string room;
    } cases[] = {
        {"RoomIsAnEndlessDevice", "/dev/zero"},
        {"PictureIsAnEndlessDevice", (dir / "zero.json").string()},
        {"RoomIsAPipe", fifo},
        {"PictureIsAPipe", (dir / "pipe.json").string()},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(LoadLimited(c.room, dir), ::testing::ExitedWithCode(0), "") << c.name;
    }
}

// ---- the camera image

struct Rgb8 {
    int r, g, b;
};
Rgb8 Centre(const std::vector<uint8_t>& px, int w, int h) {
    size_t i = (size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4;
    return {px[i], px[i + 1], px[i + 2]};
}

TEST(SimulatedCameraImage, DrawsWhatTheCameraLooksAt) {
    constexpr int w = 36, h = 64;
    std::vector<uint8_t> px(size_t(w) * h * 4);
    ArCameraIntrinsics lens{60, float(w) / float(h)};
    SimRoom room = SimRoom::Default();
    const Pose down{{0, 1.4f, -1}, CameraRotation(0, -70)};

    DrawSimulatedCameraImage(room, down, lens, w, h, px);
    Rgb8 floor = Centre(px, w, h);
    EXPECT_GT(floor.r, floor.b + 30) << "oak floor";

    auto red = Texture2D::Create(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) red->SetPixel(x, y, Color::Red());
    Vec3 centre = down.position + down.forward() * (1.4f / -down.forward().y);
    room.markers.push_back({"red", {centre.x, 0, centre.z}, 180, 0, {0.3f, 0.3f}, red});
    DrawSimulatedCameraImage(room, down, lens, w, h, px);
    Rgb8 marker = Centre(px, w, h);
    EXPECT_GT(marker.r, 120);
    EXPECT_LT(marker.g, 60) << "the marker's picture under the centre";

    DrawSimulatedCameraImage(room, {{0, 1.4f, -1}, CameraRotation(0, 80)}, lens, w, h, px);
    Rgb8 ceiling = Centre(px, w, h);
    EXPECT_GT(ceiling.b, 150);
    EXPECT_LT(std::abs(ceiling.r - ceiling.b), 30) << "a white ceiling";

    // Every pixel is opaque.
    for (size_t i = 3; i < px.size(); i += 4) ASSERT_EQ(px[i], 255);
}

// Poses a script or a room may give, however far out, are drawn: the room's patterns
// have a cell for every point (no integer conversion beyond its range), and a pixel whose
// colour cannot be computed is dark, not undefined.
TEST(SimulatedCameraImage, PosesFarOutAreDrawn) {
    constexpr int w = 12, h = 20;
    std::vector<uint8_t> px(size_t(w) * h * 4);
    ArCameraIntrinsics lens{60, float(w) / float(h)};
    constexpr float kFar = 3.4e38f;
    for (const char* pattern : {"wood", "tiles", "carpet"}) {
        SimRoom room = SimRoom::Default();
        room.floor.pattern = pattern;
        for (const Pose& pose : {Pose{{kFar, 1.4f, -kFar}, CameraRotation(30, -20)},
                                 Pose{{2e9f, 1.4f, -3e9f}, CameraRotation(0, -40)},
                                 Pose{{0, kFar, 0}, CameraRotation(0, -89)}}) {
            std::fill(px.begin(), px.end(), uint8_t(0));
            DrawSimulatedCameraImage(room, pose, lens, w, h, px);
            for (size_t i = 3; i < px.size(); i += 4) ASSERT_EQ(px[i], 255) << pattern;
        }
    }
}

// The camera image is what the phone's camera sees: with tracking lost it still follows the
// device when it turns (only the tracked pose stands still), and looking from the floor up
// at the ceiling changes the picture.
TEST(SimulatedCameraImage, FollowsTheDeviceWhileTrackingIsLost) {
    constexpr int w = 36, h = 64;
    SimRoom room = SimRoom::Default();
    room.camera = {{0, 1.4f, -1}, CameraRotation(0, -70)};
    SimulatedArProvider sim(room);
    ArCameraIntrinsics lens{60, float(w) / float(h)};
    sim.Update(0, lens);
    auto image = Texture2D::Create(w, h);
    ASSERT_TRUE(sim.DrawCameraImage(lens, *image));
    const Rgb8 floor = Centre(std::vector<uint8_t>(image->pixels().begin(), image->pixels().end()), w, h);

    sim.SetTrackingLost(true);
    sim.SetCameraPose({{0, 1.4f, -1}, CameraRotation(0, 80)});
    sim.Update(0.1, lens);
    ASSERT_TRUE(sim.DrawCameraImage(lens, *image));
    const Rgb8 lost = Centre(std::vector<uint8_t>(image->pixels().begin(), image->pixels().end()), w, h);
    EXPECT_GT(floor.r, floor.b + 30) << "oak floor first";
    EXPECT_LT(std::abs(lost.r - lost.b), 30) << "the white ceiling the device now faces, not the floor it saw before";
}

TEST(SimulatedCameraImage, MarkerPatternsAreFramedAndFollowTheirName) {
    auto a = MakeMarkerPattern("lamp"), b = MakeMarkerPattern("lamp"), c = MakeMarkerPattern("speaker");
    EXPECT_TRUE(std::equal(a->pixels().begin(), a->pixels().end(), b->pixels().begin()));
    EXPECT_FALSE(std::equal(a->pixels().begin(), a->pixels().end(), c->pixels().begin()));
    EXPECT_LT(a->GetPixel(0, 0).r, 0.2f);
    EXPECT_LT(a->GetPixel(63, 32).r, 0.2f);
}

}  // namespace
}  // namespace vistel::test
