/*
 * Holds the GLSL sources of two shader programs and turns them into linked GL programs whose
 * uniform locations are looked up once. Create runs Link for the mesh program and then for the
 * quad program, and Link runs Compile for each stage; a failure at any step comes back as a Result
 * with the driver's log. Texture units are assigned here too, so draw code only has to bind
 * textures. A GL context must be current both when the programs are created and when they are
 * destroyed.
 */
#include "platform/render/gl_program.h"

#include <vector>

namespace vistel {

namespace {

// The attribute locations are a contract with the vertex arrays: 0 position, 1 normal, 2 texture
// coordinates, 3 colour. Changing one here means changing the glVertexAttribPointer calls that
// feed it.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

// Lambert diffuse plus a soft Blinn highlight; point lights fade smoothly to zero at
// their range. Emission is added after lighting, so it glows in the dark.
const char* kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform vec4 uMainST;
uniform vec4 uEmission;
uniform sampler2D uEmissionMap;
uniform vec4 uEmissionST;
uniform int uLit;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec4 uLightVector[8];
uniform vec4 uLightColor[8];
uniform vec3 uEye;
out vec4 fragColor;
void main() {
    vec4 base = uColor * vColor * texture(uMainTex, vUv * uMainST.xy + uMainST.zw);
    vec3 rgb = base.rgb;
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 toEye = normalize(uEye - vWorld);
        vec3 diffuse = uAmbient;
        vec3 specular = vec3(0.0);
        for (int i = 0; i < uLightCount; ++i) {
            vec3 l;
            float fade = 1.0;
            if (uLightVector[i].w == 0.0) {
                l = -normalize(uLightVector[i].xyz);
            } else {
                vec3 d = uLightVector[i].xyz - vWorld;
                float dist = length(d);
                l = d / max(dist, 1e-5);
                float range = max(uLightColor[i].a, 1e-5);
                float r = clamp(1.0 - dist / range, 0.0, 1.0);
                fade = r * r;
            }
            float nl = max(dot(n, l), 0.0);
            diffuse += uLightColor[i].rgb * nl * fade;
            if (nl > 0.0) {
                vec3 h = normalize(l + toEye);
                specular += uLightColor[i].rgb * pow(max(dot(n, h), 0.0), 32.0) * 0.25 * fade;
            }
        }
        rgb = rgb * diffuse + specular;
    }
    rgb += uEmission.rgb * texture(uEmissionMap, vUv * uEmissionST.xy + uEmissionST.zw).rgb;
    fragColor = vec4(rgb, base.a);
}
)";

// Positions are pixels from the lower left corner. On an 800 by 600 target, (400, 300) maps to (0,
// 0) in clip space and (800, 600) to (1, 1).
const char* kQuadVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kQuadFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTex, vUv);
}
)";

// The caller owns the shader returned. On failure the log is read before the shader is deleted,
// since it goes with it.
Result<GLuint> Compile(GLenum kind, const char* source, const char* what) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return s;
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed char, so that data() is a terminated string even when the driver reports
    // no log.
    std::vector<char> log(size_t(std::max(len, 1)));
    glGetShaderInfoLog(s, GLsizei(log.size()), nullptr, log.data());
    glDeleteShader(s);
    return Fail(std::string("GL: ") + what + " does not compile: " + log.data());
}

Result<GLuint> Link(const char* vs, const char* fs, const char* what) {
    auto v = Compile(GL_VERTEX_SHADER, vs, what);
    if (!v) return Fail(v.error());
    auto f = Compile(GL_FRAGMENT_SHADER, fs, what);
    if (!f) {
        glDeleteShader(*v);
        return Fail(f.error());
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, *v);
    glAttachShader(p, *f);
    glLinkProgram(p);
    // The shaders are still attached, so this only marks them: they are freed together with the
    // program. Doing it before the status check covers both outcomes.
    glDeleteShader(*v);
    glDeleteShader(*f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok) return p;
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(size_t(std::max(len, 1)));
    glGetProgramInfoLog(p, GLsizei(log.size()), nullptr, log.data());
    glDeleteProgram(p);
    return Fail(std::string("GL: ") + what + " does not link: " + log.data());
}

}  // namespace

GlPrograms::~GlPrograms() {
    if (mesh.id) glDeleteProgram(mesh.id);
    if (quad.id) glDeleteProgram(quad.id);
}

Result<std::unique_ptr<GlPrograms>> GlPrograms::Create() {
    auto programs = std::make_unique<GlPrograms>();
    auto m = Link(kMeshVertex, kMeshFragment, "the mesh shader");
    if (!m) return Fail(m.error());
    auto& mp = programs->mesh;
    mp.id = *m;
    // A uniform that the linker removed gives −1, which the glUniform calls silently ignore.
    auto u = [&](const char* name) { return glGetUniformLocation(mp.id, name); };
    mp.model = u("uModel");
    mp.viewProj = u("uViewProj");
    mp.normalMatrix = u("uNormalMatrix");
    mp.color = u("uColor");
    mp.mainTex = u("uMainTex");
    mp.mainST = u("uMainST");
    mp.emission = u("uEmission");
    mp.emissionMap = u("uEmissionMap");
    mp.emissionST = u("uEmissionST");
    mp.lit = u("uLit");
    mp.ambient = u("uAmbient");
    mp.lightCount = u("uLightCount");
    // An array's name gives the location of its first element, from which glUniform4fv fills the
    // rest. The shader declares 8 entries, so kMaxLights must not exceed that. A w of 0 means a
    // direction, otherwise a position; the range travels in the colour's alpha, and a light of
    // range 10 at distance 5 fades to 0.5 squared, 0.25.
    mp.lightVector = u("uLightVector");
    mp.lightColor = u("uLightColor");
    mp.eye = u("uEye");
    // glUniform1i writes to the program in use, so it is bound first. Units 0 and 1 must match
    // those that ApplyMaterial binds.
    glUseProgram(mp.id);
    glUniform1i(mp.mainTex, 0);
    glUniform1i(mp.emissionMap, 1);

    auto q = Link(kQuadVertex, kQuadFragment, "the quad shader");
    // Returning here destroys programs, whose destructor deletes the mesh program already linked.
    if (!q) return Fail(q.error());
    programs->quad.id = *q;
    programs->quad.screen = glGetUniformLocation(*q, "uScreen");
    programs->quad.tex = glGetUniformLocation(*q, "uTex");
    glUseProgram(*q);
    glUniform1i(programs->quad.tex, 0);
    glUseProgram(0);
    return programs;
}

}  // namespace vistel
