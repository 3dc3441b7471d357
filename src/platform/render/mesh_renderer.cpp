/*
 * Looks the mesh up through the object's MeshFilter on every call and caches nothing, so a swapped
 * mesh shows in the next bounds().
 */
#include "platform/render/mesh_renderer.h"

#include "platform/core/object.h"
#include "platform/render/mesh_filter.h"

namespace vistel {

Mesh* MeshRenderer::mesh() const {
    auto f = GetComponent<MeshFilter>();
    return f ? f->mesh() : nullptr;
}

Bounds MeshRenderer::bounds() const {
    Mesh* m = mesh();
    if (!m) return Bounds(transform()->position(), Vec3(0));
    return m->bounds().Transformed(transform()->localToWorldMatrix());
}

}  // namespace vistel
