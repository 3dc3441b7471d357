#pragma once
// Runs layouts (layout_element.h has the model). Main thread only.
//
// Every frame's Render phase (UiSystem) lays out what changed since the last pass,
// so that a change made during a frame shows in that frame's layout, and a frame in which
// nothing changed costs next to nothing. Nobody marks anything dirty by hand; the pass
// finds out by itself:
// - a change of the object trees (Object::StructureVersion: objects and components made,
//   switched on or off, moved, destroyed), of any RectTransform or Transform placement
//   under a canvas (outside the pass), or of the screen's size or dots per inch lays out
//   every root canvas;
// - otherwise a root canvas is laid out again when the declared fields of one of its
//   layout components (texts, images, layout elements, groups, fitters, and the canvas
//   and its scaler) read differently from the last pass, e.g. a text assigned directly.
// Canvas::ForceUpdateCanvases and RunLayoutPass lay out everything at once.
//
// A layout root is an object with an enabled layout controller whose parent has no enabled
// layout group; rebuilding it runs, in order: the horizontal size inputs (children first),
// the horizontal controllers (parents first, self-fitters before groups), then the same
// two steps vertically.

#include <cstdint>

namespace vistel {

class RectTransform;

class LayoutRebuilder {
public:
    // Rebuilds the layout rooted at `rect` now (and what it controls below it).
    static void ForceRebuildLayoutImmediate(RectTransform* rect);
    // Fits every root canvas to the screen, re-applies every rectangle below it, and
    // rebuilds every layout root below it, canvases in hierarchy order.
    static void RunLayoutPass();
    // The same for the root canvases that changed since the last pass (see above).
    static void RunChangedLayout();
    // A RectTransform or Transform under a canvas moved or changed size (RectTransform).
    static void PlacementChanged() { ++s_placementVersion; }

private:
    static inline uint64_t s_placementVersion = 0;
};

}  // namespace vistel
