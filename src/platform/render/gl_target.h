#pragma once
// An offscreen framebuffer (RGBA8 colour and 24-bit depth), optionally
// multisampled, with a read-back of its pixels.

#include <memory>

#include "platform/core/result.h"
#include "platform/render/gl.h"
#include "platform/render/png_io.h"

namespace vistel {

class GlTarget {
public:
    ~GlTarget();
    GlTarget(const GlTarget&) = delete;
    GlTarget& operator=(const GlTarget&) = delete;

    // samples 0 or 1: no multisampling.
    static Result<std::unique_ptr<GlTarget>> Create(int width, int height, int samples = 0);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // The framebuffer to draw into.
    GLuint framebuffer() const { return m_samples > 1 ? m_msFbo : m_fbo; }
    // The single-sample framebuffer holding the last drawing (multisampling resolved
    // into it first), to read from or copy into a window.
    GLuint resolvedFramebuffer();
    // The pixels, top row first, with alpha 255 (a screen has no transparency).
    RgbaImage Read();

private:
    GlTarget() = default;
    int m_width = 0, m_height = 0, m_samples = 0;
    GLuint m_fbo = 0, m_color = 0, m_depth = 0;
    GLuint m_msFbo = 0, m_msColor = 0, m_msDepth = 0;
};

}  // namespace vistel
