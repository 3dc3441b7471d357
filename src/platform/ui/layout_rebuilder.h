#pragma once
// Runs layouts (layout_element.h has the model). Main thread only.
//
// The whole UI is laid out in every frame's Render phase (UiSystem) and whenever
// Canvas::ForceUpdateCanvases or RunLayoutPass is called, so there is nothing to mark
// dirty: a change made during a frame shows in that frame's layout. A layout root is an
// object with an enabled layout controller whose parent has no enabled layout group;
// rebuilding it runs, in order: the horizontal size inputs (children first), the
// horizontal controllers (parents first, self-fitters before groups), then the same two
// steps vertically.

namespace vistel {

class RectTransform;

class LayoutRebuilder {
public:
    // Rebuilds the layout rooted at `rect` now (and what it controls below it).
    static void ForceRebuildLayoutImmediate(RectTransform* rect);
    // Fits every root canvas to the screen, re-applies every rectangle below it, and
    // rebuilds every layout root below it, canvases in hierarchy order.
    static void RunLayoutPass();
};

}  // namespace vistel
