#pragma once
// Draws frames without a window: an EGL surfaceless context, a framebuffer of the
// asked size (made again when the size changes) and the GL renderer, read back as
// pixels. Main thread only; one per process is plenty.

#include <memory>

#include "platform/core/result.h"
#include "platform/render/png_io.h"

namespace vistel {

class EglContext;
class GlRenderer;
class GlTarget;
class UiDrawList;

class OffscreenRenderer {
public:
    ~OffscreenRenderer();
    // samples: multisampling of the target (0: none). The error says why GL is unusable.
    static Result<std::unique_ptr<OffscreenRenderer>> Create(int samples = 4);

    // Draws the cameras of the running scenes and then `overlay`, and reads the result.
    Result<RgbaImage> Render(int width, int height, const UiDrawList* overlay = nullptr);
    // Draws without reading back (benchmarks time the drawing alone); waits until
    // the GPU has finished.
    Result<void> Draw(int width, int height, const UiDrawList* overlay = nullptr);

    GlRenderer& renderer() { return *m_renderer; }
    std::string Description() const;

private:
    OffscreenRenderer() = default;
    Result<void> Prepare(int width, int height);
    std::unique_ptr<EglContext> m_context;
    std::unique_ptr<GlRenderer> m_renderer;
    std::unique_ptr<GlTarget> m_target;
    int m_samples = 0;
};

}  // namespace vistel
