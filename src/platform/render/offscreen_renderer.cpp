/*
 * Owns a surfaceless GL context, a renderer and a target, and draws frames into that target.
 * Create makes the context and the renderer; the target waits for the first frame, when its size
 * is known. Draw and Render both go through Prepare, which makes the context current and fits the
 * target, and differ only in how they end: waiting for the GPU or reading the pixels.
 */
#include "platform/render/offscreen_renderer.h"

#include "platform/render/egl_context.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl.h"
#include "platform/render/gl_target.h"

namespace vistel {

OffscreenRenderer::~OffscreenRenderer() {
    // GL objects go first, while their context is still current.
    if (m_context) m_context->MakeCurrent();
    // The order matters: the context must outlive the target and the renderer that were made in
    // it.
    m_target.reset();
    m_renderer.reset();
    m_context.reset();
}

Result<std::unique_ptr<OffscreenRenderer>> OffscreenRenderer::Create(int samples) {
    auto context = EglContext::CreateSurfaceless();
    if (!context) return Fail(context.error());
    auto renderer = GlRenderer::Create();
    if (!renderer) return Fail(renderer.error());
    std::unique_ptr<OffscreenRenderer> r(new OffscreenRenderer);
    r->m_context = std::move(*context);
    r->m_renderer = std::move(*renderer);
    r->m_samples = samples;
    return r;
}

std::string OffscreenRenderer::Description() const { return m_context->Description(); }

Result<void> OffscreenRenderer::Prepare(int width, int height) {
    if (!m_context->MakeCurrent()) return Fail("EGL: the offscreen context cannot be made current");
    if (!m_target || m_target->width() != width || m_target->height() != height) {
        // The old target goes before the new one is made, so the two never take memory together.
        // If creation fails, m_target stays null and the next call tries again, even at the same
        // size.
        m_target.reset();
        auto target = GlTarget::Create(width, height, m_samples);
        if (!target) return Fail(target.error());
        m_target = std::move(*target);
    }
    return Ok();
}

Result<void> OffscreenRenderer::Draw(int width, int height, const UiDrawList* overlay) {
    if (auto ok = Prepare(width, height); !ok) return ok;
    m_renderer->Render(width, height, overlay, m_target->framebuffer());
    glFinish();
    return Ok();
}

Result<RgbaImage> OffscreenRenderer::Render(int width, int height, const UiDrawList* overlay) {
    if (auto ok = Prepare(width, height); !ok) return Fail(ok.error());
    m_renderer->Render(width, height, overlay, m_target->framebuffer());
    return m_target->Read();
}

}  // namespace vistel
