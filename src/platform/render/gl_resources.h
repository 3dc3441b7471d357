#pragma once
// GPU copies of textures and meshes, made on first use and made again when the
// source's version changes. The copy hangs off the source's `gpuHandle`, so it
// lives as long as the texture or mesh does. Copies are never deleted from a
// destructor (which may run while another context is current, or none): a dropped
// copy hands its GL names back to the resources that made it, which delete them in
// CollectGarbage while their own context is current; names whose resources are gone
// went with their context. Needs a current GL context; main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/gl.h"

namespace vistel {

class Texture;
class Mesh;

class GlResources {
public:
    GlResources();
    ~GlResources();
    GlResources(const GlResources&) = delete;
    GlResources& operator=(const GlResources&) = delete;

    // The texture's GL name, uploaded (with mipmaps) when needed; the white texture
    // for none or for a texture kind that cannot be uploaded.
    // The texture's GL copy, uploaded when its content changed. Scene textures (those of
    // materials) are drawn at the global texture quality (QualitySettings); interface
    // images always at full resolution.
    GLuint Texture(const std::shared_ptr<vistel::Texture>& texture, bool sceneTexture = false);
    GLuint WhiteTexture() const { return m_white; }

    struct MeshBuffers {
        GLuint vao = 0;
        GLsizei indexCount = 0;
    };
    // The mesh's vertex array (position 0, normal 1, uv 2); an empty one for an
    // invalid or unreadable-and-never-uploaded mesh.
    MeshBuffers Mesh(vistel::Mesh& mesh);

    // Samplers: repeating (material textures, whose offsets scroll) and clamped (UI).
    GLuint repeatSampler() const { return m_repeat; }
    GLuint clampSampler() const { return m_clamp; }

    // Uploads counted since the last call (for tests and benchmarks).
    int TakeUploadCount();
    // Deletes the GL names of dropped copies; call with this context current.
    void CollectGarbage();

    // GL names handed back by dropped copies, waiting for CollectGarbage.
    struct Orphans {
        std::vector<GLuint> textures, buffers, vertexArrays;
    };

private:
    std::shared_ptr<Orphans> m_orphans;  // copies hold it weakly: gone with these resources
    GLuint m_white = 0, m_repeat = 0, m_clamp = 0;
    int m_uploads = 0;
};

}  // namespace vistel
