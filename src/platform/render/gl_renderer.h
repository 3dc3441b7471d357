#pragma once
// Draws the scene graph with OpenGL 3.3 core: every enabled camera in depth order
// (clear, background picture, opaque renderers, then blended ones from far to near
// with lower sorting orders first, then line bands, then lens flares), then a
// screen-space overlay (the UI) on top. Needs a current GL context; main thread only.

#include <memory>
#include <vector>

#include "platform/core/result.h"
#include "platform/render/gl.h"

namespace vistel {

class Camera;
class LensFlare;
class Texture2D;
struct GlPrograms;
class GlResources;
class UiDrawList;
class Material;
struct GlDraw;

class GlRenderer {
public:
    ~GlRenderer();
    static Result<std::unique_ptr<GlRenderer>> Create();

    // Draws one frame into `framebuffer` (0: the window's) of width × height pixels.
    // Without cameras the target is cleared to black before the overlay.
    void Render(int width, int height, const UiDrawList* overlay, GLuint framebuffer = 0);
    void DrawCamera(Camera& camera, int width, int height);
    void DrawOverlay(const UiDrawList& list, int width, int height, bool additive = false);

    struct Stats {
        int cameras = 0;
        int drawCalls = 0;
        long triangles = 0;
    };
    // What the last Render drew.
    const Stats& stats() const { return m_stats; }
    GlResources& resources() { return *m_resources; }

private:
    GlRenderer() = default;
    void DrawBackground(Camera& camera, int width, int height);
    void DrawMeshPass(const GlDraw& draw, Camera& camera);
    void DrawLines(const GlDraw& draw, Camera& camera);
    void DrawFlares(const std::vector<LensFlare*>& flares, Camera& camera, int width, int height);
    void ApplyMaterial(const Material& material, bool forceUnlit);
    void SetBlend(int blend);

    std::unique_ptr<GlPrograms> m_programs;
    std::unique_ptr<GlResources> m_resources;
    std::shared_ptr<Material> m_defaultMaterial;
    std::shared_ptr<Texture2D> m_glow;  // the flares' soft disc, made on first use
    GLuint m_lineVao = 0, m_lineVbo = 0;
    GLuint m_quadVao = 0, m_quadVbo = 0, m_quadEbo = 0;
    Stats m_stats;
};

}  // namespace vistel
