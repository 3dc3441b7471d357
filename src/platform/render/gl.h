#pragma once
// The OpenGL 3.3 core entry points, called directly through the vendor-neutral GL
// library (libOpenGL), which dispatches to whichever context is current: an EGL
// context offscreen or the window's context on a desktop.

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
