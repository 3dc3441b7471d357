/*
 * Derives bounds, normals and validity from a mesh's arrays and builds the stock shapes.
 * MarkChanged renews the bounds and raises the version; RecalculateNormals does neither, so it
 * belongs before that call. Each shape adds vertices to a Builder, joins the returned indices into
 * triangles or quads and ends with Done, which names the mesh and runs MarkChanged. Winding is
 * settled per triangle from the vertex normals, so the shapes need not watch the direction of
 * their corners.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vistel {

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        m_bounds = Bounds();
        return;
    }
    Vec3 lo = vertices[0], hi = vertices[0];
    for (const Vec3& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    m_bounds = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vec3(0));
    // One or two leftover indices are ignored and triangles with an index out of range are
    // skipped, so this also runs on a mesh that IsValid rejects.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // The cross product is as long as twice the triangle's area, so adding it unnormalised
        // gives larger faces more weight.
        Vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vec3& n : normals) {
        float len = glm::length(n);
        // Where no face uses the vertex or the face normals cancel out, the length is 0 and the
        // normal falls back to straight up.
        n = len > 0 ? n / len : Vec3(0, 1, 0);
    }
}

bool Mesh::IsValid() const {
    if (triangles.size() % 3 != 0) return false;
    if (!normals.empty() && normals.size() != vertices.size()) return false;
    if (!uv.empty() && uv.size() != vertices.size()) return false;
    return std::all_of(triangles.begin(), triangles.end(), [&](uint32_t i) { return i < vertices.size(); });
}

void Mesh::MarkChanged() {
    RecalculateBounds();
    ++m_version;
}

namespace {

// Builds shapes from vertices with outward normals; each triangle is wound so that
// its front faces along its vertices' normals.
struct Builder {
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();

    uint32_t Vertex(Vec3 p, Vec3 n, Vec2 uv) {
        mesh->vertices.push_back(p);
        mesh->normals.push_back(n);
        mesh->uv.push_back(uv);
        return uint32_t(mesh->vertices.size() - 1);
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const auto& v = mesh->vertices;
        Vec3 n = mesh->normals[a] + mesh->normals[b] + mesh->normals[c];
        // A negative dot product means that the front faces against the summed normals; swapping
        // two corners turns it round. In Mesh::Quad the corners 0, 1, 2 cross to +z against the
        // normal −z, so 0, 2, 1 is stored.
        if (glm::dot(glm::cross(v[b] - v[a], v[c] - v[a]), n) < 0) std::swap(b, c);
        mesh->triangles.insert(mesh->triangles.end(), {a, b, c});
    }
    // Corners in order around the quad.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    std::shared_ptr<Mesh> Done(std::string name) {
        mesh->name = std::move(name);
        mesh->MarkChanged();
        return mesh;
    }
};

}  // namespace

std::shared_ptr<Mesh> Mesh::Cube(float size) {
    Builder b;
    const float h = size * 0.5f;
    const Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (Vec3 n : axes) {
        // Two axes across the face, so that (u, v) = (1, 1) is the uv corner (1, 1).
        Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : glm::cross(Vec3(0, 1, 0), n);
        // cross(up, n) would be zero on the top and bottom faces, hence the fixed x axis there.
        // For n = (1, 0, 0), u is (0, 0, −1) and v is (0, 1, 0).
        Vec3 v = glm::cross(n, u);
        uint32_t i0 = b.Vertex((n - u - v) * h, n, {0, 0});
        uint32_t i1 = b.Vertex((n + u - v) * h, n, {1, 0});
        uint32_t i2 = b.Vertex((n + u + v) * h, n, {1, 1});
        uint32_t i3 = b.Vertex((n - u + v) * h, n, {0, 1});
        b.Quad(i0, i1, i2, i3);
    }
    return b.Done("Cube");
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    Builder b;
    const float pi = std::numbers::pi_v<float>;
    for (int r = 0; r <= rings; ++r) {
        float lat = pi * float(r) / float(rings) - pi * 0.5f;  // −90° (bottom) .. +90°
        // The last column repeats the positions of the first with u = 1 instead of 0, so the
        // texture does not run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            float lon = 2 * pi * float(s) / float(segments);
            Vec3 n(std::cos(lat) * std::sin(lon), std::sin(lat), -std::cos(lat) * std::cos(lon));
            b.Vertex(n * radius, n, {float(s) / float(segments), float(r) / float(rings)});
        }
    }
    const uint32_t row = uint32_t(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // c lies one row above a. Cells in the first and last rows give one triangle, the
            // others two: 24 segments and 16 rings make 768 − 48 = 720.
            uint32_t a = uint32_t(r) * row + uint32_t(s), c = a + row;
            // The pole rows collapse into points: skip their degenerate triangles.
            if (r > 0) b.Triangle(a, a + 1, c + 1);
            if (r < rings - 1) b.Triangle(a, c + 1, c);
        }
    return b.Done("Sphere");
}

std::shared_ptr<Mesh> Mesh::Quad(float size) {
    Builder b;
    const float h = size * 0.5f;
    const Vec3 n(0, 0, -1);
    uint32_t i0 = b.Vertex({-h, -h, 0}, n, {0, 0});
    uint32_t i1 = b.Vertex({h, -h, 0}, n, {1, 0});
    uint32_t i2 = b.Vertex({h, h, 0}, n, {1, 1});
    uint32_t i3 = b.Vertex({-h, h, 0}, n, {0, 1});
    b.Quad(i0, i1, i2, i3);
    return b.Done("Quad");
}

std::shared_ptr<Mesh> Mesh::Plane(float size, int cells) {
    cells = std::max(cells, 1);
    Builder b;
    const Vec3 n(0, 1, 0);
    const uint32_t row = uint32_t(cells + 1);
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            float u = float(x) / float(cells), v = float(z) / float(cells);
            b.Vertex({(u - 0.5f) * size, 0, (v - 0.5f) * size}, n, {u, v});
        }
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            uint32_t a = uint32_t(z) * row + uint32_t(x);
            // With 10 cells a row has 11 vertices, so the first square joins 0, 1, 12 and 11.
            b.Quad(a, a + 1, a + row + 1, a + row);
        }
    return b.Done("Plane");
}

}  // namespace vistel
