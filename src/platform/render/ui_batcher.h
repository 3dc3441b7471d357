#pragma once
// Turns the UI model's draw list (UiSystem::DrawList) into screen-space triangles:
// images (their sprite's part of its texture, or plain colour without a sprite;
// preserved aspect; horizontal, vertical and radial fills), raw images (their uv
// rectangle) and labels (FreeType glyphs at the element's pixel scale), each in its
// graphic's draw colour (colour × tint × canvas-group alpha) and clipped by the
// masks and scroll views above it. World-space canvases are left to cameras and
// are not drawn here. Main thread only.

#include "platform/render/ui_draw_list.h"

namespace vistel {

class Text;

class UiBatcher {
public:
    // Replaces the contents of `out` with the UI of every screen-space canvas.
    static void Build(UiDrawList& out);

    // What the UI model needs from the drawing side, for headless runs and windows
    // alike (hosts call it at start-up): Text measures with the font engine
    // (Text::SetMeasurer), so that layouts computed headless match what a window draws,
    // and world-space canvases are hit along rays from their event camera (or the main
    // camera when they have none) through Canvas::SetScreenRayProvider.
    static void InstallHooks();
    static void InstallTextMeasurer();
    // The measurer itself: the text's size in its canvas units, wrapped at maxWidth
    // when maxWidth > 0, laid out at its canvas's scale.
    static Vec2 MeasureText(const Text& text, float maxWidth);
};

}  // namespace vistel
