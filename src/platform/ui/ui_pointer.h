#pragma once
// Pointer gestures at UI elements, for scripts (the command line's answers and
// scripted runs) and tests. They go through Input's simulated fingers, so the frames
// that follow deliver them exactly as a real finger: raycast, topmost target, canvas
// groups, interactable checks. Nothing calls a handler directly. Main thread only.
//
// A tap goes down in the next frame's Input phase and up in the frame after; a drag
// follows Input::SimulateDrag. Run frames until Input::SimulationPending() is false.

#include <optional>
#include <string_view>

#include "platform/core/math.h"
#include "platform/core/result.h"

namespace vistel {

class Object;

class UiPointer {
public:
    // The centre of the object's rectangle in screen pixels, after bringing the layout
    // up to date; none when it has no RectTransform under a screen-space canvas.
    static std::optional<Vec2> ScreenCenter(const Object* o);
    // Taps the centre of the object (or of the object at that path, Find in object.h).
    // The result is the simulated finger id.
    static Result<int> Tap(const Object* o);
    static Result<int> Tap(std::string_view objectPath);
    static int TapAt(Vec2 screen);
    static int DragAt(Vec2 from, Vec2 to, double seconds);
    // Drags from the centre of the object by `delta` screen pixels.
    static Result<int> Drag(const Object* o, Vec2 delta, double seconds);
};

}  // namespace vistel
