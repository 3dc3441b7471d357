#pragma once
// The application in a desktop window (SDL2 with an OpenGL 3.3 core context).
//
// The application sees a phone screen of the logical size (portrait 1080 × 1920
// unless asked otherwise): every frame is drawn at that size, in the engine's Render
// phase, and shown scaled to fit the window with bars where proportions differ. The
// first window is sized to fit the desktop.
//
// Input, in the application's screen pixels:
// - the left mouse button is one finger (finger 0): down, moves while held, up;
// - the right button, or the left one with Ctrl (or Cmd) held when pressing, adds a
//   second finger (finger 1) that mirrors the first about the screen centre: pinch
//   and turn with one mouse;
// - with Shift held when pressing, a second finger follows the first at a fixed
//   offset: two-finger moves;
// - the wheel is a pinch about the pointer (fingers 2 and 3, spreading as the wheel
//   turns away from the user, lifted once the wheel rests for a quarter second); the
//   sideways wheel, or the wheel with Shift, scrolls;
// - the mouse position is fed as the pointer position (hover); typed text and
//   Return/Backspace/Escape/Tab reach text inputs;
// - F5 pauses the application and resumes it again (as a phone delivers it), F6 is
//   the system's low-memory notification, F12 writes a picture of the last frame into
//   the data folder's shots/.
// Fingers going down and up are logged with their place in logical pixels from the
// top left, as scripts write them.
// - while a simulated AR session runs, W/S walk the phone forward and back, A/D step
//   sideways (1 m/s), the left and right arrows turn it (60°/s) and the up and down
//   arrows tilt it (45°/s).
//
//     auto window = WindowHost::Create({});
//     while ((*window)->PumpEvents()) {
//         engine.RunFrame(dt);
//         (*window)->Present();
//     }
// Main thread only; one window at a time.

#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/core/result.h"
#include "platform/render/png_io.h"
#include "platform/render/ui_draw_list.h"

namespace vistel {

class GlRenderer;
class GlTarget;

struct WindowOptions {
    int width = 1080, height = 1920;  // the logical screen the application sees
    std::string title = "Vistel";
    // Shrink the first window to fit the desktop (keeping the proportions).
    bool fitToDisplay = true;
    // A window that is never shown (tests).
    bool hidden = false;
    int samples = 4;
};

class WindowHost {
public:
    ~WindowHost();
    // Opens the window, sets the screen size the application sees, installs the UI
    // systems and this host's drawing in the Render phase of the running engine, and
    // installs the UI's hooks into the drawing side (UiBatcher::InstallHooks).
    static Result<std::unique_ptr<WindowHost>> Create(const WindowOptions& options);
    // Whether a window can be shown: a display to open (DISPLAY or WAYLAND_DISPLAY) and SDL
    // on a driver that shows windows. SDL's offscreen and dummy drivers, its fallbacks
    // without a display, show none; they count only when SDL_VIDEODRIVER names them (tests).
    // Needs no engine; leaves SDL's video started when it succeeds.
    static Result<void> CheckDisplay();

    // Feeds the window's pending events to input. False once the window was closed.
    bool PumpEvents();
    // Shows the last drawn frame in the window.
    void Present();
    // The last drawn frame as a picture, or written as PNG.
    RgbaImage Capture();
    Result<void> SavePng(const std::string& path);

    // Window pixels (as mouse events give them) to the application's screen pixels.
    Vec2 WindowToScreen(Vec2 window) const;
    // The second finger for a first finger at `screen`, in the mode chosen at the press.
    Vec2 SecondFinger(Vec2 screen) const;

    int width() const { return m_width; }
    int height() const { return m_height; }

    enum class SecondFingerMode { None, Mirror, Offset };
    // Mouse input as the events would give it (what PumpEvents calls); tests drive it directly.
    void MouseDown(Vec2 window, SecondFingerMode mode);
    void MouseMove(Vec2 window);
    void MouseUp(Vec2 window);
    // One step of the wheel (y > 0: away from the user) at the pointer's window position;
    // `ticks` is the time in milliseconds. WheelRest lifts the fingers once it rests.
    void Wheel(Vec2 window, float y, uint64_t ticks);
    void WheelRest(uint64_t ticks);
    // Writes a picture of the last frame into the data folder's shots/ (F12).
    Result<std::string> SaveShot();

private:
    WindowHost() = default;
    void DrawFrame();
    // Moves the simulated AR camera by the held keys.
    void WalkArCamera();
    void Key(int sym, bool repeat);

    void* m_window = nullptr;   // SDL_Window
    void* m_glContext = nullptr;
    std::unique_ptr<GlRenderer> m_renderer;
    std::unique_ptr<GlTarget> m_target;
    UiDrawList m_ui;
    uint64_t m_renderSystem = 0;
    int m_width = 0, m_height = 0;
    bool m_fingerDown = false;
    int m_pressButton = 0;  // the mouse button that put the finger down
    int m_moves = 0;        // moves of the finger since it went down
    SecondFingerMode m_second = SecondFingerMode::None;
    Vec2 m_offset{200, 0};
    struct WheelPinch {
        bool active = false;
        bool fresh = false;  // went down during this pump of events
        Vec2 centre{0, 0};
        float distance = 0, target = 0;
        uint64_t last = 0;  // ticks of the last wheel step
    } m_wheel;
    int m_shots = 0;
    bool m_closed = false;
    uint32_t m_lastWalk = 0;  // SDL ticks of the last camera walk
};

}  // namespace vistel
