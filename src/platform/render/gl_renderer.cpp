/*
 * Draws each active camera's view of the scene into a framebuffer and then an optional 2D overlay
 * on top. For each camera, DrawCamera clears, paints the background, uploads lights and matrices,
 * sorts renderers into opaque and blended draws, and finishes with lens flares. Meshes and lines
 * share the mesh program through ApplyMaterial, while backgrounds, flares and the overlay all
 * become quad lists for DrawOverlay. GL state carries over from one step to the next, so each step
 * sets what it depends on, and depth writes are turned back on before anything clears.
 */
#include "platform/render/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/media/texture.h"
#include "platform/render/camera.h"
#include "platform/render/gl_program.h"
#include "platform/render/gl_resources.h"
#include "platform/render/lens_flare.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/ui_draw_list.h"

namespace vistel {

// One pass of one renderer with one material; a renderer with several materials yields several.
// The pointers are plain and are used only within the DrawCamera call that builds the list.
struct GlDraw {
    Renderer* renderer = nullptr;
    Mesh* mesh = nullptr;  // none for lines
    const Material* material = nullptr;
    float distance = 0;
};

namespace {

// The attribute offsets in Create are taken from this layout. It has no normal, so attribute 1 of
// the line vertex array stays disabled.
struct LineVertex {
    Vec3 position;
    Vec2 uv;
    Color color;
};

}  // namespace

// Names still at zero, as after an early failure in Create, are skipped. The context that owns the
// objects must be current.
GlRenderer::~GlRenderer() {
    if (m_lineVao) glDeleteVertexArrays(1, &m_lineVao);
    if (m_lineVbo) glDeleteBuffers(1, &m_lineVbo);
    if (m_quadVao) glDeleteVertexArrays(1, &m_quadVao);
    if (m_quadVbo) glDeleteBuffers(1, &m_quadVbo);
    if (m_quadEbo) glDeleteBuffers(1, &m_quadEbo);
}

Result<std::unique_ptr<GlRenderer>> GlRenderer::Create() {
    // Without a current context glGetString gives null, so this catches the mistake before any
    // object is created.
    if (!glGetString(GL_VERSION)) return Fail("GL: no current context");
    std::unique_ptr<GlRenderer> r(new GlRenderer);
    auto programs = GlPrograms::Create();
    if (!programs) return Fail(programs.error());
    r->m_programs = std::move(*programs);
    r->m_resources = std::make_unique<GlResources>();
    r->m_defaultMaterial = Material::Create(Color::White(), "Default");

    glGenVertexArrays(1, &r->m_lineVao);
    glGenBuffers(1, &r->m_lineVbo);
    // The vertex array records the attribute layout and, for each attribute, the buffer bound to
    // GL_ARRAY_BUFFER when its pointer is set. The buffer must therefore be bound before the
    // pointers.
    glBindVertexArray(r->m_lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, r->m_lineVbo);
    const GLsizei ls = sizeof(LineVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ls, reinterpret_cast<void*>(offsetof(LineVertex, position)));
    glDisableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, ls, reinterpret_cast<void*>(offsetof(LineVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, ls, reinterpret_cast<void*>(offsetof(LineVertex, color)));

    glGenVertexArrays(1, &r->m_quadVao);
    glGenBuffers(1, &r->m_quadVbo);
    glGenBuffers(1, &r->m_quadEbo);
    glBindVertexArray(r->m_quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, r->m_quadVbo);
    // The element buffer binding is part of the vertex array's state, so it has to be made while
    // m_quadVao is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r->m_quadEbo);
    const GLsizei qs = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, qs, reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, qs, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, qs, reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);
    if (GLenum e = glGetError(); e != GL_NO_ERROR) return Fail("GL: setting up the renderer failed (error " + std::to_string(e) + ")");
    return r;
}

// Statistics restart with each call and add up over all cameras and the overlay.
void GlRenderer::Render(int width, int height, const UiDrawList* overlay, GLuint framebuffer) {
    m_stats = {};
    m_resources->CollectGarbage();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    // glClear obeys the depth mask, the colour mask and the scissor box, so leftovers from other
    // GL code would make the clears partial.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    auto cameras = Camera::allCameras();
    if (cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Runs on a copy, because pre-render handlers are free to add or remove cameras while the loop
    // is going.
    for (Ref<Camera> cam : std::vector<Ref<Camera>>(cameras.begin(), cameras.end()))
        if (cam && cam->isActiveAndEnabled()) DrawCamera(*cam, width, height);
    if (overlay) DrawOverlay(*overlay, width, height);
    glBindVertexArray(0);
    glUseProgram(0);
}

void GlRenderer::SetBlend(int blend) {
    switch (Material::Blend(blend)) {
        case Material::Blend::Opaque:
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            break;
        case Material::Blend::Alpha:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            break;
        case Material::Blend::Additive:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            glDepthMask(GL_FALSE);
            break;
    }
}

void GlRenderer::DrawCamera(Camera& camera, int width, int height) {
    ++m_stats.cameras;
    // Set before the handlers run so that they see this target's size; each way out of the method
    // sets it back to 0, 0.
    camera.SetTargetSize(width, height);
    Camera::onPreRender().Invoke(camera);
    // A handler may have switched this very camera off, so the state is checked again before
    // anything is cleared.
    if (!camera.isActiveAndEnabled()) {
        camera.SetTargetSize(0, 0);
        return;
    }

    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    switch (camera.clearFlags) {
        case Camera::ClearFlags::SolidColor: {
            Color c = camera.backgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        // Keeps the colours already drawn, so this camera's scene lands on top of the earlier ones
        // whatever their depth.
        case Camera::ClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
        case Camera::ClearFlags::Nothing: break;
    }
    if (camera.backgroundTexture) DrawBackground(camera, width, height);

    // Lights and the camera's matrices are the same for every draw of this camera.
    const Transform* ct = camera.transform();
    const Vec3 eye = ct->position();
    const Mat4 viewProj = camera.viewProjectionMatrix();
    auto& mp = m_programs->mesh;
    // The background was drawn with the quad program, so the mesh program is bound only now.
    // Uniforms belong to their program, so the values set here last through all of this camera's
    // draws.
    glUseProgram(mp.id);
    glUniformMatrix4fv(mp.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3f(mp.eye, eye.x, eye.y, eye.z);
    Color amb = RenderSettings::ambientLight;
    glUniform3f(mp.ambient, amb.r, amb.g, amb.b);
    Vec4 lightVector[kMaxLights];
    Vec4 lightColor[kMaxLights];
    int lights = 0;
    for (Light* l : Light::enabledLights()) {
        // Lights past the eighth are left out in list order, whatever their distance or
        // brightness.
        if (lights == kMaxLights) break;
        const Transform* lt = l->transform();
        // The fourth component tells the shader which kind it has: 0 for a direction of travel, 1
        // for a position.
        lightVector[lights] = l->type == Light::Type::Directional ? Vec4(lt->forward(), 0) : Vec4(lt->position(), 1);
        // Intensity is multiplied in here, which leaves the alpha slot free to carry the range.
        lightColor[lights] = Vec4(l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, l->range);
        ++lights;
    }
    glUniform1i(mp.lightCount, lights);
    if (lights) {
        glUniform4fv(mp.lightVector, lights, glm::value_ptr(lightVector[0]));
        glUniform4fv(mp.lightColor, lights, glm::value_ptr(lightColor[0]));
    }

    // A renderer's will-render handlers may change what is drawn, or switch renderers
    // off: they run on a copy of the list, and a renderer switched off is left out.
    std::vector<Ref<Renderer>> drawn(Renderer::enabledRenderers().begin(), Renderer::enabledRenderers().end());
    for (Ref<Renderer>& r : drawn)
        if (r && !r->willRender.Empty()) r->willRender.Invoke(camera);
    std::vector<GlDraw> opaque, blended;
    std::vector<LensFlare*> flares;
    for (Ref<Renderer>& ref : drawn) {
        Renderer* r = ref.get();
        // Checked after the handlers have run, since one of them may have destroyed or disabled a
        // renderer in the list.
        if (!r || !r->isActiveAndEnabled()) continue;
        // Flares are set aside to be drawn last, as they are screen-space quads laid over the
        // finished scene.
        if (auto* flare = dynamic_cast<LensFlare*>(r)) {
            flares.push_back(flare);
            continue;
        }
        // From here on a null mesh means a renderer that is not a MeshRenderer; one that merely
        // has no mesh assigned is skipped.
        auto* mr = dynamic_cast<MeshRenderer*>(r);
        Mesh* mesh = mr ? mr->mesh() : nullptr;
        if (mr && !mesh) continue;
        float dist = glm::length(r->bounds().center - eye);
        if (r->sharedMaterials.empty()) {
            (mesh ? opaque : blended).push_back({r, mesh, m_defaultMaterial.get(), dist});
            continue;
        }
        // Each material draws the whole mesh again, so several materials layer over one another
        // rather than covering separate parts.
        for (auto& m : r->sharedMaterials) {
            const Material* mat = m ? m.get() : m_defaultMaterial.get();
            // Lines are blended by nature (their colours carry alpha), so they sort with the rest.
            bool blend = mat->blend != Material::Blend::Opaque || !mesh;
            (blend ? blended : opaque).push_back({r, mesh, mat, dist});
        }
    }
    // Sorting order comes first, then far before near, so that nearer surfaces blend over farther
    // ones. Stability keeps the passes of one renderer, which tie on both, in the order of its
    // materials. The opaque list needs no sort, as the depth test settles it.
    std::stable_sort(blended.begin(), blended.end(), [](const GlDraw& a, const GlDraw& b) {
        if (a.renderer->sortingOrder != b.renderer->sortingOrder) return a.renderer->sortingOrder < b.renderer->sortingOrder;
        return a.distance > b.distance;
    });

    glEnable(GL_DEPTH_TEST);
    // Equal depth must pass, or a mesh's second material pass would be rejected by the depth its
    // first one wrote.
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);  // left-handed axes: fronts wind clockwise as seen
    for (const GlDraw& d : opaque) DrawMeshPass(d, camera);
    for (const GlDraw& d : blended) {
        if (d.mesh) DrawMeshPass(d, camera);
        else DrawLines(d, camera);
    }
    // Also turns depth writes back on after the last blended draw.
    SetBlend(int(Material::Blend::Opaque));
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    if (!flares.empty()) DrawFlares(flares, camera, width, height);
    camera.SetTargetSize(0, 0);
}

void GlRenderer::DrawFlares(const std::vector<LensFlare*>& flares, Camera& camera, int width, int height) {
    // The glow texture is built on first use and kept for later calls.
    if (!m_glow) {
        // A white disc whose alpha falls off with the square of the distance from its centre.
        constexpr int n = 64;
        m_glow = Texture2D::Create(n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                // Outside the unit circle this clamps to 0, so the quad's corners are invisible.
                // Halfway out the squared distance is 0.25, a is 0.75 and the stored alpha 0.5625.
                float a = std::clamp(1 - (dx * dx + dy * dy), 0.0f, 1.0f);
                m_glow->SetPixel(x, y, {1, 1, 1, a * a});
            }
        m_glow->Apply();
    }
    // At depth z the view is 2 × z × halfFov units high, which spans the target's height. With a
    // 90 degree field of view, depth 10 and height 600, a flare of size and brightness 1 gets r =
    // 15 pixels.
    const float halfFov = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    UiDrawList list;
    for (LensFlare* f : flares) {
        if (f->brightness <= 0) continue;
        const Vec3 p = camera.WorldToScreenPoint(f->transform()->position());
        if (p.z <= camera.nearClipPlane) continue;  // behind the camera
        // Half the disc's size in pixels at its distance.
        const float r = f->size * f->brightness * 0.5f / (p.z * halfFov) * float(height) * 0.5f;
        // Discs less than a pixel across are dropped.
        if (r < 0.5f) continue;
        list.AddQuad(PixelRect{p.x - r, p.y - r, r * 2, r * 2}, {0, 0}, {1, 1}, f->color, m_glow, std::nullopt);
    }
    // The overlay path does not test depth, so flares draw over whatever the scene left in the
    // framebuffer.
    DrawOverlay(list, width, height, /*additive=*/true);
}

// The mesh program must already be in use, since the uniforms go to the current program. Blending
// and culling are set from the material, so a caller that wants others has to change them
// afterwards, as DrawLines does.
void GlRenderer::ApplyMaterial(const Material& m, bool forceUnlit) {
    auto& mp = m_programs->mesh;
    Color c = m.color();
    if (m.HasProperty("_TintColor")) c = c * m.GetColor("_TintColor");
    glUniform4f(mp.color, c.r, c.g, c.b, c.a);
    Color e = m.emissionColor();
    glUniform4f(mp.emission, e.r, e.g, e.b, e.a);
    glUniform1i(mp.lit, m.lit && !forceUnlit ? 1 : 0);
    const auto& main = m.mainTextureProperty();
    const auto& emit = m.emissionMapProperty();
    glUniform4f(mp.mainST, main.scale.x, main.scale.y, main.offset.x, main.offset.y);
    glUniform4f(mp.emissionST, emit.scale.x, emit.scale.y, emit.offset.x, emit.offset.y);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_resources->Texture(main.texture, true));
    glBindSampler(0, m_resources->repeatSampler());
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_resources->Texture(emit.texture, true));
    glBindSampler(1, m_resources->repeatSampler());
    // Unit 0 is made active again so that a later glBindTexture does not replace the emission map
    // on unit 1.
    glActiveTexture(GL_TEXTURE0);
    SetBlend(int(m.blend));
    if (m.doubleSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
}

void GlRenderer::DrawMeshPass(const GlDraw& d, Camera& camera) {
    auto buffers = m_resources->Mesh(*d.mesh);
    if (!buffers.vao || buffers.indexCount == 0) return;
    auto& mp = m_programs->mesh;
    glUseProgram(mp.id);
    ApplyMaterial(*d.material, false);
    const Mat4 model = d.renderer->transform()->localToWorldMatrix();
    // The inverse transpose keeps normals perpendicular under uneven scale: a model stretched by 2
    // along x has the x part of its normals halved.
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix4fv(mp.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(mp.normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
    glBindVertexArray(buffers.vao);
    // Supplies white as the vertex colour when the mesh's vertex array has no colour array
    // enabled; the shader multiplies by it, so white changes nothing. The constant is context
    // state rather than vertex array state, so it is set for each draw.
    glVertexAttrib4f(3, 1, 1, 1, 1);
    glDrawElements(GL_TRIANGLES, buffers.indexCount, GL_UNSIGNED_INT, nullptr);
    ++m_stats.drawCalls;
    m_stats.triangles += buffers.indexCount / 3;
}

// Builds a camera-facing ribbon anew for each camera: two vertices per point, offset half the
// width to either side. Any renderer without a mesh arrives here, and those that are not a
// LineRenderer are ignored.
void GlRenderer::DrawLines(const GlDraw& d, Camera& camera) {
    auto* line = dynamic_cast<LineRenderer*>(d.renderer);
    if (!line) return;
    std::vector<Vec3> pts = line->WorldPositions();
    // Repeating the first point closes the loop. With two points that would only retrace the same
    // segment.
    if (line->loop && pts.size() > 2) pts.push_back(pts.front());
    if (pts.size() < 2) return;

    // A band whose width lies across both the line and the view direction.
    std::vector<float> along(pts.size(), 0);
    for (size_t i = 1; i < pts.size(); ++i) along[i] = along[i - 1] + glm::length(pts[i] - pts[i - 1]);
    // The floor avoids dividing by zero when all points coincide. Points at lengths 0, 3 and 4 get
    // t = 0, 0.75 and 1, so width, colour and texture follow length, not point count.
    const float total = std::max(along.back(), 1e-6f);
    const Vec3 eye = camera.transform()->position();
    std::vector<LineVertex> strip;
    strip.reserve(pts.size() * 2);
    for (size_t i = 0; i < pts.size(); ++i) {
        // Inner points take the direction between their two neighbours, which lets adjoining
        // segments share one pair of vertices; the ends have only one segment to go by.
        Vec3 tangent = i == 0 ? pts[1] - pts[0] : i + 1 == pts.size() ? pts[i] - pts[i - 1] : pts[i + 1] - pts[i - 1];
        Vec3 side = glm::cross(tangent, eye - pts[i]);
        float len = glm::length(side);
        // The cross product vanishes where the line runs straight at the eye or points coincide;
        // the band then narrows to nothing there instead of dividing by zero.
        side = len > 1e-8f ? side / len : Vec3(0);
        float t = along[i] / total;
        float width = line->startWidth + (line->endWidth - line->startWidth) * t;
        Color c = Color::Lerp(line->startColor, line->endColor, t);
        strip.push_back({pts[i] + side * (width * 0.5f), {t, 1}, c});
        strip.push_back({pts[i] - side * (width * 0.5f), {t, 0}, c});
    }
    auto& mp = m_programs->mesh;
    glUseProgram(mp.id);
    ApplyMaterial(*d.material, true);
    // Comes after ApplyMaterial, which would otherwise leave the opaque state in force and ignore
    // the colours' alpha.
    if (d.material->blend == Material::Blend::Opaque) SetBlend(int(Material::Blend::Alpha));
    // Which way the band winds depends on the line's direction on screen, so culling could remove
    // it.
    glDisable(GL_CULL_FACE);
    // The points are already in world space, so the model matrix must not move them again.
    const Mat4 identity(1);
    const glm::mat3 normal(1);
    glUniformMatrix4fv(mp.model, 1, GL_FALSE, glm::value_ptr(identity));
    glUniformMatrix3fv(mp.normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
    glBindVertexArray(m_lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_lineVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(strip.size() * sizeof(LineVertex)), strip.data(), GL_STREAM_DRAW);
    // Stands in for the normal array that line vertices lack. The unlit path does not read it.
    glVertexAttrib3f(1, 0, 0, -1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(strip.size()));
    ++m_stats.drawCalls;
    // A strip of n vertices makes n − 2 triangles: three points give 6 vertices and 4 triangles.
    m_stats.triangles += long(strip.size()) - 2;
}

// A picture twice as wide as it is high, in a square view, has keep = 0.5 and shows u from 0.25 to
// 0.75 over the full height. DrawOverlay blends it, so transparent parts let the cleared colour
// through.
void GlRenderer::DrawBackground(Camera& camera, int width, int height) {
    // Fill the view keeping the picture's proportions: crop what sticks out.
    auto tex = camera.backgroundTexture;
    float tw = float(std::max(tex->width(), 1)), th = float(std::max(tex->height(), 1));
    float viewAspect = float(width) / float(std::max(height, 1));
    float texAspect = tw / th;
    Vec2 uv0(0, 0), uv1(1, 1);
    if (texAspect > viewAspect) {
        float keep = viewAspect / texAspect;
        uv0.x = (1 - keep) * 0.5f;
        uv1.x = 1 - uv0.x;
    } else {
        float keep = texAspect / viewAspect;
        uv0.y = (1 - keep) * 0.5f;
        uv1.y = 1 - uv0.y;
    }
    UiDrawList list;
    list.AddQuad(PixelRect{0, 0, float(width), float(height)}, uv0, uv1, Color::White(), tex, std::nullopt);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    DrawOverlay(list, width, height);
    glDepthMask(GL_TRUE);
}

// Draws the list's batches in order, later ones over earlier ones. On return, blending and
// scissoring are off and depth writes on, but depth testing and culling stay off; DrawCamera
// enables the depth test for itself.
void GlRenderer::DrawOverlay(const UiDrawList& list, int width, int height, bool additive) {
    if (list.Empty()) return;
    auto& qp = m_programs->quad;
    glUseProgram(qp.id);
    glUniform2f(qp.screen, float(width), float(height));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    if (additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(m_quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_quadVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices().size() * sizeof(UiVertex)), list.vertices().data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.indices().size() * sizeof(uint32_t)), list.indices().data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, m_resources->clampSampler());
    for (const UiBatch& b : list.batches()) {
        if (b.indexCount == 0) continue;
        if (b.clip) {
            PixelRect c = b.clip->Intersect({0, 0, float(width), float(height)});
            if (c.Empty()) continue;
            glEnable(GL_SCISSOR_TEST);
            // Whole pixels that the rectangle covers at least half of.
            int x0 = int(std::lround(c.x)), y0 = int(std::lround(c.y));
            int x1 = int(std::lround(c.xMax())), y1 = int(std::lround(c.yMax()));
            // An edge pair of 10.4 and 20.6 becomes 10 and 21, a width of 11. Both edges of a
            // sliver can round to the same pixel, giving a width of 0 that draws nothing.
            glScissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
        } else {
            // Without this, an unclipped batch would inherit the scissor box of the one before it.
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, m_resources->Texture(b.texture));
        // The last argument is a byte offset into the bound element buffer: firstIndex 6 starts at
        // byte 24.
        glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(b.firstIndex) * sizeof(uint32_t)));
        ++m_stats.drawCalls;
        m_stats.triangles += b.indexCount / 3;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

}  // namespace vistel
