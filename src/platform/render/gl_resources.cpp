/*
 * Hands out GL names for textures and meshes, creating or refreshing them only when asked. Texture
 * and Mesh take the same path: look at the copy in the source's `gpuHandle`, return it at once if
 * these resources made it and its version matches, otherwise fill it from the CPU data, keeping
 * the GL names it already has. When a copy is destroyed it queues its names in the shared Orphans
 * list, and CollectGarbage must run now and then to delete them.
 */
#include "platform/render/gl_resources.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/media/texture.h"
#include "platform/render/mesh.h"

namespace vistel {

namespace {

struct GpuTexture {
    std::weak_ptr<GlResources::Orphans> owner;
    GLuint id = 0;
    uint64_t version = 0;
    // The first mip level drawn (the global texture quality at the last bind) and the last level.
    GLint baseLevel = 0, maxLevel = 0;
    // Makes no GL call, so it may run at any moment. Once the owning resources are gone the lock
    // fails and the name is simply forgotten.
    ~GpuTexture() {
        if (auto o = owner.lock(); o && id) o->textures.push_back(id);
    }
};

struct GpuMesh {
    std::weak_ptr<GlResources::Orphans> owner;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    uint64_t version = 0;
    // Names still 0 were not generated and are skipped. Vertex and index buffers share one list
    // because glDeleteBuffers takes both kinds.
    ~GpuMesh() {
        auto o = owner.lock();
        if (!o) return;
        if (vao) o->vertexArrays.push_back(vao);
        if (vbo) o->buffers.push_back(vbo);
        if (ebo) o->buffers.push_back(ebo);
    }
};

template <class G>
bool Owned(const G* gpu, const std::shared_ptr<GlResources::Orphans>& mine) {
    // GL names mean something only to the resources that made them, so a copy from another
    // GlResources counts as not owned and gets replaced. An expired owner locks to null, which
    // differs from the live list in `mine`.
    return gpu && gpu->owner.lock() == mine;
}

}  // namespace

GlResources::GlResources() : m_orphans(std::make_shared<Orphans>()) {
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    // One pixel is a complete mip chain, so this texture also works under the mipmapping samplers
    // below.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // A bound sampler overrides the texture's own wrap and filter settings, which is why Texture
    // sets neither on what it uploads.
    glGenSamplers(1, &m_repeat);
    glSamplerParameteri(m_repeat, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(m_repeat, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glSamplerParameteri(m_repeat, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(m_repeat, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenSamplers(1, &m_clamp);
    glSamplerParameteri(m_clamp, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_clamp, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_clamp, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(m_clamp, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

GlResources::~GlResources() {
    // Has to come before the reset below, while the list of waiting names still exists.
    CollectGarbage();
    // Copies still held by textures and meshes outlive this: their names go with the context.
    m_orphans.reset();
    glDeleteTextures(1, &m_white);
    glDeleteSamplers(1, &m_repeat);
    glDeleteSamplers(1, &m_clamp);
}

int GlResources::TakeUploadCount() { return std::exchange(m_uploads, 0); }

void GlResources::CollectGarbage() {
    Orphans& o = *m_orphans;
    if (!o.textures.empty()) glDeleteTextures(GLsizei(o.textures.size()), o.textures.data());
    if (!o.buffers.empty()) glDeleteBuffers(GLsizei(o.buffers.size()), o.buffers.data());
    if (!o.vertexArrays.empty()) glDeleteVertexArrays(GLsizei(o.vertexArrays.size()), o.vertexArrays.data());
    // Emptied so that the next call cannot delete the same names again, which GL may have given to
    // new objects by then.
    o = {};
}

namespace {

// Each step of the global mip limit draws the texture from the next smaller level, as far
// as the texture has levels.
void ApplyQuality(GpuTexture& gpu, bool bound, bool sceneTexture) {
    const GLint limit = sceneTexture ? QualitySettings::globalTextureMipmapLimit : 0;
    // A 256×64 texture has maxLevel 8: a limit of 2 draws it from the 64×16 level, and a limit of
    // 20 is held at 8, the 1×1 level.
    const GLint base = std::clamp<GLint>(limit, 0, gpu.maxLevel);
    if (base == gpu.baseLevel) return;
    if (!bound) glBindTexture(GL_TEXTURE_2D, gpu.id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, base);
    // The level belongs to the texture object, so a texture used by both a material and the
    // interface is switched whenever the kind of use changes.
    gpu.baseLevel = base;
}

}  // namespace

GLuint GlResources::Texture(const std::shared_ptr<vistel::Texture>& texture, bool sceneTexture) {
    if (!texture) return m_white;
    auto* gpu = static_cast<GpuTexture*>(texture->gpuHandle.get());
    if (Owned(gpu, m_orphans) && gpu->version == texture->version()) {
        // The quality limit can change while the content version stays the same, so it is checked
        // even when no upload is due.
        ApplyQuality(*gpu, false, sceneTexture);
        return gpu->id;
    }
    auto* t2d = dynamic_cast<Texture2D*>(texture.get());
    if (!t2d || t2d->width() <= 0 || t2d->height() <= 0) return m_white;
    auto px = t2d->pixels();
    // A full image has four bytes a pixel: 64×32 needs 8192. Any other size cannot be uploaded.
    if (px.size() != size_t(t2d->width()) * size_t(t2d->height()) * 4) {
        // Pixels dropped after an earlier upload: the GPU copy is all there is.
        return Owned(gpu, m_orphans) ? gpu->id : m_white;
    }
    if (!Owned(gpu, m_orphans)) {
        auto fresh = std::make_shared<GpuTexture>();
        fresh->owner = m_orphans;
        glGenTextures(1, &fresh->id);
        // Replacing the handle releases a copy made by other resources, whose destructor can then
        // queue its name with them.
        texture->gpuHandle = fresh;
        gpu = fresh.get();
    }
    glBindTexture(GL_TEXTURE_2D, gpu->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows are bottom first, which is what GL expects for t = 0 at the bottom.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t2d->width(), t2d->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    gpu->maxLevel = 0;
    // Halves the larger side down to 1, counting levels: 100×30 goes 50, 25, 12, 6, 3, 1, so
    // maxLevel is 6.
    for (int size = std::max(t2d->width(), t2d->height()); size > 1; size /= 2) ++gpu->maxLevel;
    gpu->baseLevel = 0;
    ApplyQuality(*gpu, true, sceneTexture);
    gpu->version = texture->version();
    ++m_uploads;
    if (!t2d->readable) t2d->DropPixels();
    return gpu->id;
}

GlResources::MeshBuffers GlResources::Mesh(vistel::Mesh& mesh) {
    auto* gpu = static_cast<GpuMesh*>(mesh.gpuHandle.get());
    if (Owned(gpu, m_orphans) && gpu->version == mesh.version()) return {gpu->vao, gpu->indexCount};
    // A mesh that cannot be uploaded keeps showing its last upload if there is one; otherwise the
    // caller gets vertex array 0 and no indices.
    if (!mesh.IsValid() || mesh.vertices.empty()) {
        if (Owned(gpu, m_orphans)) return {gpu->vao, gpu->indexCount};
        return {};
    }
    if (!Owned(gpu, m_orphans)) {
        auto fresh = std::make_shared<GpuMesh>();
        fresh->owner = m_orphans;
        glGenVertexArrays(1, &fresh->vao);
        glGenBuffers(1, &fresh->vbo);
        glGenBuffers(1, &fresh->ebo);
        mesh.gpuHandle = fresh;
        gpu = fresh.get();
    }
    const size_t n = mesh.vertices.size();
    std::vector<float> data;
    data.reserve(n * 8);
    for (size_t i = 0; i < n; ++i) {
        Vec3 p = mesh.vertices[i];
        // Missing normals become (0, 0, -1) and missing uvs 0. When present, both lists are read
        // at every vertex index, so they must be at least as long as `vertices`.
        Vec3 nm = mesh.normals.empty() ? Vec3(0, 0, -1) : mesh.normals[i];
        Vec2 uv = mesh.uv.empty() ? Vec2(0) : mesh.uv[i];
        data.insert(data.end(), {p.x, p.y, p.z, nm.x, nm.y, nm.z, uv.x, uv.y});
    }
    glBindVertexArray(gpu->vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu->vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    // The vertex array records this binding, so it must be bound first. The vertex buffer is
    // recorded by the glVertexAttribPointer calls instead.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.triangles.size() * sizeof(uint32_t)), mesh.triangles.data(),
                 GL_STATIC_DRAW);
    // Eight floats make 32 bytes a vertex, with the normal at byte 12 and the uv at byte 24.
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glDisableVertexAttribArray(3);
    // Unbound so that a later index buffer binding cannot change this mesh's vertex array.
    glBindVertexArray(0);
    gpu->indexCount = GLsizei(mesh.triangles.size());
    gpu->version = mesh.version();
    ++m_uploads;
    return {gpu->vao, gpu->indexCount};
}

}  // namespace vistel
