#pragma once
// Touch, mouse and keyboard input. The host (a window, the headless runner, a test,
// a script) feeds raw events into a queue at any time between frames; the Input
// phase of each frame (engine.h) turns the queue into the frame's snapshot, which is
// what the application reads for the rest of that frame. Main thread only.
//
// Snapshot rules, per finger (fingerId):
// - A finger that went down this frame has phase Began and delta 0.
// - A finger that is still down is Moved when its position changed since the last
//   snapshot (delta = new − old position), else Stationary with delta 0. Several moves
//   queued in one frame collapse into one.
// - A finger that went up is Ended (Canceled when the host cancelled it) for exactly
//   one frame, then leaves the list.
// - Every finger shows each of its phases at least once: a finger that goes down and
//   up again before one frame is taken is Began in this frame and Ended in the next
//   (the rest of its queued events wait for the next snapshot). The mouse buttons
//   follow the same rule for down and up.
// Touches keep the order in which their fingers first went down.
//
// Simulated gestures (SimulateTap, SimulateGesture, SimulateDrag) are fingers with ids
// from 1000 up that feed the same queue, so they go through exactly the path a real
// finger takes. A gesture's fingers go down together in the first frame at the start
// of their paths, move every frame along them by the real-time clock, reach their ends
// in the frame where `seconds` have passed, and go up together in the frame after. A
// drag is a one-finger gesture along a straight line; a hold, one that stays put.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace vistel {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
const char* ToString(TouchPhase p);

struct Touch {
    int fingerId = 0;
    Vec2 position{0, 0};       // screen pixels, origin lower left
    Vec2 deltaPosition{0, 0};  // since the previous snapshot
    TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode { None, Return, Backspace, Escape, Tab };

class Input {
public:
    // Number of mouse buttons tracked (0 left, 1 right, 2 middle).
    static constexpr int kMouseButtons = 3;
    // First finger id used by simulated gestures.
    static constexpr int kSimulatedFingerBase = 1000;

    // ---- the frame's snapshot (application side)
    static int touchCount() { return int(s_touches.size()); }
    // Out of range: logs an error and returns a default touch.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches() { return s_touches; }
    static Vec2 mousePosition() { return s_mousePosition; }
    // True once the host has fed any mouse event (a device without a mouse never does).
    static bool mousePresent() { return s_mousePresent; }
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Scroll wheel movement during this frame (y > 0: away from the user).
    static Vec2 mouseScrollDelta() { return s_scroll; }
    // Text typed during this frame (UTF-8) and keys pressed during this frame.
    static const std::string& inputString() { return s_text; }
    static bool GetKeyDown(KeyCode key);

    // ---- the host side: queued until the next Input phase
    static void FingerDown(int fingerId, Vec2 position);
    static void FingerMove(int fingerId, Vec2 position);
    static void FingerUp(int fingerId, Vec2 position);
    static void FingerCancel(int fingerId);
    static void MouseMove(Vec2 position);
    static void MouseButton(int button, bool down);
    static void MouseScroll(Vec2 delta);
    static void TypeText(std::string utf8);
    static void PressKey(KeyCode key);

    // ---- simulated fingers (scripts, tests); return the (first) finger id used
    // Where a finger of a gesture is at progress t: 0 when it goes down, 1 at the end.
    using FingerPath = std::function<Vec2(float t)>;
    static int SimulateTap(Vec2 position);
    // The fingers take consecutive ids, in the order given.
    static int SimulateGesture(std::vector<FingerPath> fingers, double seconds);
    static int SimulateDrag(Vec2 from, Vec2 to, double seconds);
    // True while a simulated gesture has events still to come.
    static bool SimulationPending();

    // Adds the snapshot step to the Input phase of the current engine, once per engine.
    // Systems added to that phase later run after it (UiSystem::Install calls this).
    static void Install();
    // The snapshot step itself (what the installed system runs).
    static void BeginFrame();

    static void ResetStatics();

private:
    enum class Kind { Down, Move, Up, Cancel, MouseMove, MouseDown, MouseUp, Scroll, Text, Key };
    struct Raw {
        Kind kind;
        int id = 0;
        Vec2 v{0, 0};
        std::string text;
        KeyCode key = KeyCode::None;
    };
    struct Gesture {
        int id;  // of the first finger
        std::vector<FingerPath> fingers;
        double seconds;
        double start = -1;
        bool reached = false;
    };
    static void Push(Kind kind, int id, Vec2 v = {0, 0}, std::string text = {}, KeyCode key = KeyCode::None);
    static void FeedGestures();
    static void TakeSnapshot();

    static std::vector<Raw> s_queue;
    static std::vector<Touch> s_touches;
    static std::vector<Gesture> s_gestures;
    static int s_nextSimulated;
    static Vec2 s_mousePosition, s_scroll;
    static bool s_mousePresent;
    static bool s_mouseHeld[kMouseButtons], s_mouseDown[kMouseButtons], s_mouseUp[kMouseButtons];
    static std::string s_text;
    static std::vector<KeyCode> s_keys;
    static const void* s_installedOn;
};

}  // namespace vistel
