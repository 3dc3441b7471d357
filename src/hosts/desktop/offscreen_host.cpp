/*
 * Draws the application into an image without a window: Render builds the UI into m_ui and hands
 * it to the renderer that Create made, and RenderPng writes the result to a file.
 */
#include "hosts/desktop/offscreen_host.h"

#include "platform/input/screen.h"
#include "platform/render/offscreen_renderer.h"
#include "platform/render/ui_batcher.h"
#include "platform/ui/canvas.h"

namespace vistel {

// Defined here because the header only forward-declares OffscreenRenderer, and unique_ptr needs
// the complete type to delete it.
OffscreenHost::~OffscreenHost() = default;

Result<std::unique_ptr<OffscreenHost>> OffscreenHost::Create(int samples) {
    auto renderer = OffscreenRenderer::Create(samples);
    if (!renderer) return Fail(renderer.error());
    std::unique_ptr<OffscreenHost> host(new OffscreenHost);
    host->m_renderer = std::move(*renderer);
    UiBatcher::InstallHooks();
    return host;
}

std::string OffscreenHost::Description() const { return m_renderer->Description(); }

Result<RgbaImage> OffscreenHost::Render(int width, int height) {
    if (width <= 0 || height <= 0) return Fail("OffscreenHost.Render: the size must be positive");
    // Layout is forced only on a change of size; otherwise the canvases are drawn as they stand.
    if (Screen::width() != width || Screen::height() != height) {
        Screen::SetSize(width, height);
        Canvas::ForceUpdateCanvases();
    }
    UiBatcher::Build(m_ui);
    return m_renderer->Render(width, height, &m_ui);
}

Result<void> OffscreenHost::RenderPng(const std::string& path, int width, int height) {
    auto image = Render(width, height);
    if (!image) return Fail(image.error());
    return WritePng(path, *image);
}

}  // namespace vistel
