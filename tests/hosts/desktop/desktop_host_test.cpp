// The desktop hosts without a display: the offscreen host through EGL, the window
// host on SDL's offscreen video driver (an EGL context with no window system).
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "hosts/desktop/offscreen_host.h"
#include "hosts/desktop/window_host.h"
#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/input/screen.h"
#include "platform/media/texture.h"
#include "platform/render/offscreen_renderer.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/png_io.h"
#include "platform/store/files.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "support/engine_fixture.h"

namespace vistel {
namespace {

// A pixel without its alpha. The defaulted comparison is what lets EXPECT_EQ check all three
// channels at once.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
// Rows are stored from the top, four bytes a pixel: (10, 70) in a picture 60 wide starts at byte
// (70 * 60 + 10) * 4 = 16840. The position is not checked against the picture, so tests check the
// size first.
Rgb At(const RgbaImage& img, int x, int yFromTop) {
    const uint8_t* p = img.pixels.data() + (size_t(yFromTop) * size_t(img.width) + size_t(x)) * 4;
    return {p[0], p[1], p[2]};
}

// The scene shared by all tests here: three of its quarters show a different owner (button lower
// left, picture upper right, backdrop elsewhere), so one pixel from each tells whether layout,
// drawing order and vertical direction are right.
class DesktopHostTest : public test::EngineTest {
public:
    void SetUp() override {
        // Screen and Input keep class-wide state, so a size or a touch left by an earlier test
        // would otherwise leak into this one.
        Screen::ResetStatics();
        Input::ResetStatics();
        Object* root = Object::Create("Canvas");
        root->AddComponent<RectTransform>();
        root->AddComponent<Canvas>();
        // A red backdrop and a blue button in the lower left quarter.
        auto bg = Object::Create("Backdrop", root);
        // The rectangles are given by anchors alone, as fractions of the canvas with no fixed
        // sizes, so they scale with the screen. The button's {0, 0} to {0.5, 0.5} is 30 × 40
        // pixels on a 60 × 80 screen and 50 × 100 on a 100 × 200 one.
        bg->AddComponent<RectTransform>()->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        bg->AddComponent<Image>()->color = {1, 0, 0, 1};
        auto b = Object::Create("Button", root);
        b->AddComponent<RectTransform>()->Set({0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        b->AddComponent<Image>()->color = {0, 0, 1, 1};
        button = b->AddComponent<Button>();
        // Without a transition the button keeps its plain blue whatever its state, which the exact
        // colour checks need.
        button->transition = Selectable::Transition::None;
        button->onClick.Add([this] { ++clicks; });
        // A green picture in the upper right quarter.
        auto tex = Texture2D::Create(2, 2);
        // Visits (0, 0), (1, 0), (0, 1), (1, 1). All texels are the same green, so stretching the
        // sprite over the quarter cannot blend in another colour.
        for (int i = 0; i < 4; ++i) tex->SetPixel(i % 2, i / 2, {0, 1, 0, 1});
        auto pic = Object::Create("Picture", root);
        pic->AddComponent<RectTransform>()->Set({0.5f, 0.5f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        pic->AddComponent<Image>()->sprite = Sprite::Create(tex, {0.5f, 0.5f}, 100);
    }

    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(DesktopHostTest, OffscreenPicturesFollowTheAskedSize) {
    UiSystem::Install();
    auto host = OffscreenHost::Create(0);
    ASSERT_TRUE(host) << host.error();
    Step();
    const std::string path = (std::filesystem::temp_directory_path() / "vistel_offscreen_host_test/shot.png").string();
    // Removing the folder first rules out reading a picture of an earlier run, and it means
    // RenderPng has to create the folder itself.
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    ASSERT_TRUE((*host)->RenderPng(path, 60, 80));
    auto png = ReadPng(path);
    ASSERT_TRUE(png) << png.error();
    EXPECT_EQ(png->width, 60);
    EXPECT_EQ(png->height, 80);
    EXPECT_EQ(Screen::width(), 60) << "the application sees the picture's size";
    // Row 70 of 80 is near the bottom, inside the button's rows 40 to 79 and columns 0 to 29.
    EXPECT_EQ(At(*png, 10, 70), (Rgb{0, 0, 255})) << "the button, laid out for 60 × 80";
    EXPECT_EQ(At(*png, 50, 10), (Rgb{0, 255, 0}));
    EXPECT_EQ(At(*png, 50, 70), (Rgb{255, 0, 0}));
    EXPECT_FALSE((*host)->Render(0, 10)) << "an empty size is refused";
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

class WindowHostTest : public DesktopHostTest {
public:
    void SetUp() override {
        // SDL reads the variable when its video part starts, so it must be set before the window
        // is created.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        DesktopHostTest::SetUp();
        WindowOptions o;
        o.width = 100;
        o.height = 200;
        o.hidden = true;
        // Keeps the window at exactly 100 × 200; the positions in the tests below are worked out
        // for that size.
        o.fitToDisplay = false;
        o.samples = 0;
        auto w = WindowHost::Create(o);
        ASSERT_TRUE(w) << w.error();
        window = std::move(*w);
    }
    // Destroys the window while the scene and the engine of the base classes still exist.
    void TearDown() override { window.reset(); }
    // One turn of the main loop. Events are pumped before the step so that the step sees them, and
    // the picture is presented after it. Mouse calls made between two frames show up in Input only
    // after the next Frame.
    void Frame() {
        window->PumpEvents();
        Step();
        window->Present();
    }

    std::unique_ptr<WindowHost> window;
};

TEST_F(WindowHostTest, DrawsEachFrameAtTheLogicalSize) {
    EXPECT_EQ(Screen::width(), 100);
    EXPECT_EQ(Screen::height(), 200);
    Frame();
    RgbaImage shot = window->Capture();
    ASSERT_EQ(shot.width, 100);
    EXPECT_EQ(At(shot, 10, 190), (Rgb{0, 0, 255}));
    EXPECT_EQ(At(shot, 90, 10), (Rgb{0, 255, 0}));
    EXPECT_EQ(At(shot, 90, 190), (Rgb{255, 0, 0}));

    // The same state drawn offscreen gives the same picture, and the window still draws
    // its own after the picture's texture went to the other context and back.
    auto offscreen = OffscreenHost::Create(0);
    ASSERT_TRUE(offscreen) << offscreen.error();
    // A picture's size becomes the screen's size, so it is asked for at the window's own size;
    // another one would lay the scene out differently and the bytes could not match.
    auto again = (*offscreen)->Render(100, 200);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pixels, shot.pixels);
    Frame();
    EXPECT_EQ(window->Capture().pixels, shot.pixels);
    again = (*offscreen)->Render(100, 200);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pixels, shot.pixels);
}

TEST_F(WindowHostTest, TheMouseIsOneFingerAndClicksOnce) {
    // A first frame without input, so that the press below meets a scene that has already been
    // laid out and drawn.
    Frame();
    // Window pixels run downwards: (20, 180) is in the lower left quarter.
    EXPECT_EQ(window->WindowToScreen({20, 180}), Vec2(20, 20));
    window->MouseDown({20, 180}, WindowHost::SecondFingerMode::None);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(20, 20));
    EXPECT_EQ(Input::mousePosition(), Vec2(20, 20));
    EXPECT_FALSE(Input::GetMouseButton(0)) << "the button is fed as a finger only, so the UI sees one pointer";
    // Moves the finger to (22, 22) on the screen, still well inside the 50 × 100 button, so the
    // release counts as a click despite the move.
    window->MouseMove({22, 178});
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    window->MouseUp({22, 178});
    Frame();
    EXPECT_EQ(clicks, 1);
    // An ended touch is still reported in the frame of its release and is gone one frame later.
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

// Mirroring takes the position from the screen's size: (100 - 20, 200 - 20) = (80, 180). The
// offset finger lands at x = 220, outside the 100-pixel screen, and is not clamped to it.
TEST_F(WindowHostTest, AModifierAddsASecondFinger) {
    struct Row {
        WindowHost::SecondFingerMode mode;
        Vec2 second;  // for the first finger at (20, 20) → moved to (30, 40)
        Vec2 secondMoved;
    } const rows[] = {
        {WindowHost::SecondFingerMode::Mirror, {80, 180}, {70, 160}},  // about the centre (50, 100)
        {WindowHost::SecondFingerMode::Offset, {220, 20}, {230, 40}},  // 200 pixels to the right
    };
    for (const Row& r : rows) {
        window->MouseDown({20, 180}, r.mode);
        Frame();
        ASSERT_EQ(Input::touchCount(), 2);
        EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
        EXPECT_EQ(Input::GetTouch(1).position, r.second);
        window->MouseMove({30, 160});
        Frame();
        EXPECT_EQ(Input::GetTouch(1).position, r.secondMoved);
        // The mirrored finger moves against the first, by (-10, -20); the offset one moves with
        // it, by (10, 20).
        EXPECT_EQ(Input::GetTouch(1).deltaPosition, r.secondMoved - r.second);
        window->MouseUp({30, 160});
        Frame();
        EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
        // Lets the ended touches disappear, so that the next row starts without fingers.
        Frame();
        EXPECT_EQ(Input::touchCount(), 0);
    }
}

TEST_F(WindowHostTest, TheRightButtonAloneIsAMirroredSecondFinger) {
    // What PumpEvents does for a right-button press: the mirror, whatever the modifiers.
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_RIGHT;
    press.button.x = 20;
    press.button.y = 180;
    // SDL_PushEvent returns 1 when the event was queued. It reaches the host through PumpEvents,
    // which Frame calls.
    ASSERT_EQ(SDL_PushEvent(&press), 1);
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(20, 20));
    EXPECT_EQ(Input::GetTouch(1).position, Vec2(80, 180));
    // The copy keeps the position, so the fingers lift where they went down and the log counts 0
    // moves.
    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    release.button.button = SDL_BUTTON_LEFT;
    ASSERT_EQ(SDL_PushEvent(&release), 1);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary) << "only the button that pressed lifts the fingers";
    release.button.button = SDL_BUTTON_RIGHT;
    ASSERT_EQ(SDL_PushEvent(&release), 1);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    // The log gives window positions, with y downwards: the finger at (80, 180) on the screen is
    // 80,20 there.
    EXPECT_TRUE(logs->Has("WindowHost: finger 1 down at 80,20"));
    EXPECT_TRUE(logs->Has("WindowHost: finger 1 up at 80,20 after 0 moves"));
}

TEST_F(WindowHostTest, TheWheelIsAPinchAboutThePointer) {
    // Without PumpEvents, so that the wheel's rest follows the ticks given here.
    auto frame = [&](uint64_t ticks) {
        // The rest is checked before the step, so a pinch that ran out ends in this very frame.
        window->WheelRest(ticks);
        Step();
    };
    // A 100-pixel wide screen: the fingers start 25 apart and a step spreads them by 3.125.
    window->Wheel({50, 100}, 1, 1000);
    window->Wheel({50, 100}, 1, 1010);
    frame(1010);
    // Both wheel steps came before the first frame, yet the fingers begin at the unspread 25
    // pixels, 12.5 either side of x = 50. The spread follows a frame later as a move: 25 + 2 *
    // 3.125 = 31.25.
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(37.5f, 100));
    EXPECT_EQ(Input::GetTouch(1).position, Vec2(62.5f, 100));
    frame(1020);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(1).position - Input::GetTouch(0).position, Vec2(31.25f, 0));
    // Turning back goes on from the current distance: 31.25 - 3 * 3.125 = 21.875.
    window->Wheel({50, 100}, -3, 1100);
    frame(1110);
    EXPECT_EQ(Input::GetTouch(1).position - Input::GetTouch(0).position, Vec2(21.875f, 0));
    // 100 ms after the last turn at 1100 the fingers only hold still; at 1350 the 250 ms are full.
    frame(1200);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    frame(1350);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended) << "lifted once the wheel rested a quarter second";
    // The earlier pinch has ended, so this one starts again from 25. A hundred steps back would
    // make the distance negative; it stops at 3.125.
    window->Wheel({50, 100}, -100, 2000);
    frame(2000);
    frame(2010);
    EXPECT_EQ(Input::GetTouch(1).position - Input::GetTouch(0).position, Vec2(3.125f, 0)) << "never closer than a step";
}

TEST_F(WindowHostTest, F12WritesAPictureIntoTheDataFolder) {
    // The process id keeps test runs at the same time out of each other's folder.
    const std::string data = testing::TempDir() + "vistel-window-shots-" + std::to_string(getpid());
    Files::SetDataPath(data);
    Frame();
    auto shot = window->SaveShot();
    ASSERT_TRUE(shot) << shot.error();
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(shot->rfind(data + "/shots/shot-", 0), 0u) << *shot;
    auto png = ReadPng(*shot);
    ASSERT_TRUE(png) << png.error();
    // No frame runs between the shot and this capture, so both show the same one.
    EXPECT_EQ(png->pixels, window->Capture().pixels);
    std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace vistel
