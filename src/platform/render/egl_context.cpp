/*
 * Creates an OpenGL context through EGL with no surface attached, and releases it on destruction.
 * CreateSurfaceless works in a fixed order: check the client extension, get and initialise the
 * display, bind the OpenGL API, choose a config if one is needed, create the context, make it
 * current. Each step returns its own error, and the half-built object cleans up whatever was made
 * so far.
 */
#include "platform/render/egl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/log/log.h"
#include "platform/render/gl.h"

namespace vistel {

namespace {

// Call it straight after the failing step: eglGetError reports on the thread's latest EGL call, so
// another call in between would replace the code.
std::string EglError(const char* step) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04X)", step, unsigned(eglGetError()));
    return buf;
}

bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    // Accepts whole names only. A search for "EGL_KHR_image" passes over "EGL_KHR_image_base",
    // because the match must end at a space or the end of the list.
    for (const char* p = list; (p = std::strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

}  // namespace

EglContext::~EglContext() {
    auto display = static_cast<EGLDisplay>(m_display);
    if (!display) return;
    // Unbinds first, since EGL puts off destroying a context that is still current.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_context) eglDestroyContext(display, static_cast<EGLContext>(m_context));
    // The display itself stays initialised for the rest of the process: EGL gives the
    // same display to every context made here, and terminating it leaks inside Mesa.
}

Result<std::unique_ptr<EglContext>> EglContext::CreateSurfaceless() {
    // Asked without a display, this lists the client extensions. It may return null, which
    // HasExtension treats as not found.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
        return Fail("EGL: the surfaceless platform (EGL_MESA_platform_surfaceless) is not available");
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return Fail("EGL: eglGetPlatformDisplayEXT is missing");

    // The constructor is private, so make_unique cannot be used.
    std::unique_ptr<EglContext> ctx(new EglContext);
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return Fail(EglError("eglGetPlatformDisplayEXT"));
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return Fail(EglError("eglInitialize"));
    // Stored only once initialised, so after an earlier failure the destructor finds null and does
    // nothing.
    ctx->m_display = display;
    // EGL starts each thread on OpenGL ES, so without this the context below would not be a
    // desktop OpenGL one.
    if (!eglBindAPI(EGL_OPENGL_API)) return Fail(EglError("eglBindAPI(OpenGL)"));

    // Surfaceless contexts need no config when EGL_KHR_no_config_context is there.
    EGLConfig config = EGL_NO_CONFIG_KHR;
    if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context")) {
        const EGLint want[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLint count = 0;
        // eglChooseConfig can succeed with no match, so the count is checked as well.
        if (!eglChooseConfig(display, want, &config, 1, &count) || count < 1) return Fail(EglError("eglChooseConfig"));
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) return Fail(EglError("eglCreateContext(OpenGL 3.3 core)"));
    ctx->m_context = context;
    if (!ctx->MakeCurrent()) return Fail(EglError("eglMakeCurrent"));
    return ctx;
}

bool EglContext::MakeCurrent() {
    return eglMakeCurrent(static_cast<EGLDisplay>(m_display), EGL_NO_SURFACE, EGL_NO_SURFACE,
                          static_cast<EGLContext>(m_context)) == EGL_TRUE;
}

std::string EglContext::Description() const {
    auto text = [](GLenum e) {
        // glGetString gives null when no context is current, and a std::string must not be built
        // from null.
        auto s = reinterpret_cast<const char*>(glGetString(e));
        return std::string(s ? s : "?");
    };
    return "OpenGL " + text(GL_VERSION) + " / " + text(GL_RENDERER);
}

}  // namespace vistel
