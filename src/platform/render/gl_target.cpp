/*
 * Builds a single-sample framebuffer and, for two or more samples, a multisampled one beside it.
 * Drawing goes to the multisampled one when it exists; resolvedFramebuffer copies its colour into
 * the single-sample one, and Read does that before fetching pixels. Create, resolving a
 * multisampled target and Read all leave framebuffer 0 bound, so callers must bind their target
 * again before drawing.
 */
#include "platform/render/gl_target.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vistel {

// GL ignores the name 0, so this also serves targets without multisampling and those Create gave
// up on halfway.
GlTarget::~GlTarget() {
    GLuint fbos[] = {m_fbo, m_msFbo};
    GLuint rbs[] = {m_color, m_depth, m_msColor, m_msDepth};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(4, rbs);
}

Result<std::unique_ptr<GlTarget>> GlTarget::Create(int width, int height, int samples) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize)
        return Fail("GL: a target of " + std::to_string(width) + "x" + std::to_string(height) +
                    " pixels is not possible (at most " + std::to_string(maxSize) + " a side)");
    std::unique_ptr<GlTarget> t(new GlTarget);
    t->m_width = width;
    t->m_height = height;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for 16 samples where the driver allows 8 gives 8; negative requests become 0.
    t->m_samples = std::clamp(samples, 0, int(maxSamples));

    // Zero samples means ordinary single-sample storage, so the same steps build both
    // framebuffers. Colour and depth must have equal sample counts for the framebuffer to be
    // complete.
    auto make = [&](GLuint& fbo, GLuint& color, GLuint& depth, int s) -> bool {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return ok;
    };
    if (!make(t->m_fbo, t->m_color, t->m_depth, 0)) return Fail("GL: the offscreen framebuffer is incomplete");
    if (t->m_samples > 1 && !make(t->m_msFbo, t->m_msColor, t->m_msDepth, t->m_samples))
        return Fail("GL: the multisampled framebuffer is incomplete");
    return t;
}

GLuint GlTarget::resolvedFramebuffer() {
    if (m_samples > 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_fbo);
        // Resolving needs source and destination rectangles of the same size. Only colour is
        // copied; the depth in `m_fbo` is left as it was.
        glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    return m_fbo;
}

RgbaImage GlTarget::Read() {
    // Called for its effect: glReadPixels cannot read a multisampled framebuffer.
    resolvedFramebuffer();
    RgbaImage image;
    image.width = m_width;
    image.height = m_height;
    image.pixels.resize(size_t(m_width) * size_t(m_height) * 4);
    std::vector<uint8_t> bottomFirst(image.pixels.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const size_t row = size_t(m_width) * 4;
    // GL delivers the bottom row first, so rows are flipped: at height 3, output row 0 comes from
    // row 2.
    for (int y = 0; y < m_height; ++y)
        std::memcpy(image.pixels.data() + size_t(y) * row, bottomFirst.data() + size_t(m_height - 1 - y) * row, row);
    for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image;
}

}  // namespace vistel
