#pragma once
// An OpenGL 3.3 core context without any window or display server: EGL on the
// surfaceless platform (Mesa's EGL_MESA_platform_surfaceless), which works on a
// machine with no X server and no GPU (Mesa's software rasteriser). Drawing goes
// into framebuffer objects (see gl_target.h). One thread: the one that made it.

#include <memory>

#include "platform/core/result.h"

namespace vistel {

class EglContext {
public:
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    // Makes the context and makes it current; the error says which step failed.
    static Result<std::unique_ptr<EglContext>> CreateSurfaceless();
    bool MakeCurrent();
    // "OpenGL 4.5 (Core Profile) Mesa … / llvmpipe …"
    std::string Description() const;

private:
    EglContext() = default;
    void* m_display = nullptr;
    void* m_context = nullptr;
};

}  // namespace vistel
