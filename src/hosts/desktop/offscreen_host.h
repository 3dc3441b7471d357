#pragma once
// Pictures of the running application without a window or display server: the
// cameras of the loaded scenes and every screen-space canvas drawn through EGL
// (surfaceless, Mesa's software rasteriser when there is no GPU) and written as PNG.
//
//     auto host = OffscreenHost::Create();            // once, after the engine exists
//     if (!host) Log::Error("{0}", host.error());
//     (*host)->RenderPng("shots/loader.png", 1080, 1920);
//
// A picture shows the state left by the last frame (its layout and fades as they
// are). When the asked size differs from the screen size the application sees, the
// screen takes that size and the UI is laid out again before drawing, so that
// pictures and layout always agree. Main thread only.

#include <memory>
#include <string>

#include "platform/core/result.h"
#include "platform/render/png_io.h"
#include "platform/render/ui_draw_list.h"

namespace vistel {

class OffscreenRenderer;

class OffscreenHost {
public:
    ~OffscreenHost();
    // samples: multisampling (smoother edges; 0 for exactly repeatable pictures in tests).
    // Also installs the UI's hooks into the drawing side (UiBatcher::InstallHooks).
    static Result<std::unique_ptr<OffscreenHost>> Create(int samples = 4);

    Result<RgbaImage> Render(int width, int height);
    Result<void> RenderPng(const std::string& path, int width, int height);

    // What the last picture drew (draw calls, triangles, cameras).
    OffscreenRenderer& renderer() { return *m_renderer; }
    // "OpenGL 4.5 (Core Profile) Mesa … / llvmpipe …"
    std::string Description() const;

private:
    OffscreenHost() = default;
    std::unique_ptr<OffscreenRenderer> m_renderer;
    UiDrawList m_ui;
};

}  // namespace vistel
