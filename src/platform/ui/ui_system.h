#pragma once
// The UI's frame work and what a renderer reads from the UI model. Main thread only.
//
// UiSystem::Install() adds to the current engine (once per engine):
//   Input phase:  the input snapshot (Input::Install), then pointer event delivery
//                 (EventSystem::Process)
//   Render phase: the layout pass (LayoutRebuilder::RunChangedLayout): canvases fitted to
//                 the screen, layouts rebuilt, rectangles re-applied
// Install it before a renderer adds its own Render-phase step, so that drawing sees
// this frame's layout. Headless runs install it too and lay out exactly as a window.
//
// DrawList() is the whole UI in drawing order (first = bottom), as a renderer needs
// it: canvas layers in Canvas::SortedLayers() order, and within a layer the graphics
// of active objects in depth-first hierarchy order (an object before its children,
// earlier siblings before later ones). Graphics that are disabled, on inactive
// objects, or under a disabled canvas are not in it; fully transparent ones are (the
// renderer may skip them). The event system hits graphics in the reverse order.

#include <array>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/ui_types.h"

namespace vistel {

class Canvas;
class Graphic;

struct UiDrawItem {
    Graphic* graphic = nullptr;     // an Image, RawImage, Text (dynamic_cast to tell)
    Canvas* layer = nullptr;        // the canvas whose layer it is drawn in
    Canvas* rootCanvas = nullptr;
    std::array<Vec3, 4> worldCorners{};   // lower left, upper left, upper right, lower right
    std::array<Vec2, 4> screenCorners{};  // screen pixels (screen-space canvases only)
    Rect screenRect;                      // bounds of screenCorners
    bool screenSpace = true;
    Color color;                    // Graphic::DrawColor(): colour × tint × group alpha
    // Clipping by RectMask2D components and scroll views above it (screen pixels;
    // screen-space canvases only). A draw item may be clipped away entirely (zero size).
    bool clipped = false;
    Rect clipRect;
    // Whether pointers can hit it: raycastTarget, every CanvasGroup above it blocks
    // raycasts, and every canvas above it receives pointer events (graphic.h).
    bool hitTarget = false;
};

class UiSystem {
public:
    static void Install();
    static std::vector<UiDrawItem> DrawList();
};

}  // namespace vistel
