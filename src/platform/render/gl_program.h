#pragma once
// The renderer's shader programs: one for meshes and lines (lit or unlit material
// shading) and one for screen-space quads (UI, text, camera backgrounds).

#include <memory>
#include <string>

#include "platform/core/result.h"
#include "platform/render/gl.h"

namespace vistel {

inline constexpr int kMaxLights = 8;

struct MeshProgram {
    GLuint id = 0;
    GLint model = -1, viewProj = -1, normalMatrix = -1;
    GLint color = -1, mainTex = -1, mainST = -1, emission = -1, emissionMap = -1, emissionST = -1;
    GLint lit = -1, ambient = -1, lightCount = -1, lightVector = -1, lightColor = -1, eye = -1;
};

struct QuadProgram {
    GLuint id = 0;
    GLint screen = -1, tex = -1;
};

struct GlPrograms {
    MeshProgram mesh;
    QuadProgram quad;
    ~GlPrograms();
    // Compiles and links both; the error carries the compiler's log.
    static Result<std::unique_ptr<GlPrograms>> Create();
};

}  // namespace vistel
