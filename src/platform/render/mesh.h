#pragma once
// Triangle meshes as data: what a MeshFilter holds and a renderer uploads on demand.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/math.h"
#include "platform/render/bounds.h"

namespace vistel {

class Mesh final : public Asset {
public:
    // Per-vertex data; normals and uv are either empty or as long as vertices.
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Vec2> uv;
    // Three indices per triangle. A triangle's front is the side from which its
    // corners run clockwise (left-handed axes: cross(b − a, c − a) points to the front).
    std::vector<uint32_t> triangles;
    // False for meshes whose vertex data only the GPU keeps: code must not read them.
    bool isReadable = true;

    int vertexCount() const { return int(vertices.size()); }
    int triangleCount() const { return int(triangles.size() / 3); }
    const Bounds& bounds() const { return m_bounds; }
    void RecalculateBounds();
    // Smooth normals: each vertex gets the normalised sum of the normals of the faces
    // that use it, weighted by their area.
    void RecalculateNormals();
    // Whether every index points at a vertex and the per-vertex arrays match; a mesh
    // that fails is not drawn.
    bool IsValid() const;

    // Call after changing the arrays: bounds are recomputed and a renderer uploads again.
    void MarkChanged();
    uint64_t version() const { return m_version; }
    // A renderer's own handle for this mesh (opaque to everything else).
    std::shared_ptr<void> gpuHandle;

    // Shapes for tests, tools and built-in content. All are centred on the origin.
    static std::shared_ptr<Mesh> Cube(float size = 1);
    // Latitude/longitude sphere: (segments + 1) × (rings + 1) vertices.
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    // A square in the x/y plane facing −z (towards a camera looking along +z).
    static std::shared_ptr<Mesh> Quad(float size = 1);
    // A square in the x/z plane facing +y, with cells × cells squares.
    static std::shared_ptr<Mesh> Plane(float size = 10, int cells = 10);

private:
    Bounds m_bounds;
    uint64_t m_version = 1;
};

}  // namespace vistel
