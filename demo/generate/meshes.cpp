/*
 * Builds triangle meshes from parameters and packs a list of them into one GLB file. The shape
 * functions fill a MeshData through Vertex and Triangle: vertices go in first, then triangles
 * refer to them by 16-bit number, which limits how many vertices a mesh can address. Positions are
 * repeated where normals or texture coordinates have to differ. Offset and the Rotate methods
 * change a mesh in place and return it, so calls can be chained and take effect in the order
 * written. WriteGlb collects the binary data and the JSON fragments side by side and joins them at
 * the end.
 */
#include "meshes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace vistel::demo {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void Vertex(MeshData& m, float px, float py, float pz, float nx, float ny, float nz, float u, float v) {
    m.positions.insert(m.positions.end(), {px, py, pz});
    m.normals.insert(m.normals.end(), {nx, ny, nz});
    m.uvs.insert(m.uvs.end(), {u, v});
}

// The number the next vertex will get, so callers read it before adding a face or cap. The cast
// wraps to 0 at 65536 vertices, so a mesh has to stay below that for the result to be right.
uint16_t Count(const MeshData& m) { return uint16_t(m.positions.size() / 3); }

void Triangle(MeshData& m, uint16_t a, uint16_t b, uint16_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }

// Nine significant digits are enough for a float to survive the trip through text, so the bounds
// in the JSON match the stored positions exactly: 0.1f becomes 0.100000001.
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}

// Padding after the data keeps the length of bin a multiple of 4, so the next block starts
// aligned, as glTF needs for floats. Three indices take 6 bytes and are followed by 2 zero bytes.
void Append(std::string& bin, const void* data, size_t bytes) {
    bin.append(static_cast<const char*>(data), bytes);
    while (bin.size() % 4) bin.push_back('\0');
}

// Writes the lowest byte first whatever the host's byte order, because GLB headers are
// little-endian: 2 becomes 02 00 00 00.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

}  // namespace

// Normals stay as they are, since a move doesn't change which way a surface faces. A rotation
// after a move still turns about the origin and swings the mesh around it; to turn a mesh in
// place, rotate first.
MeshData& MeshData::Offset(float x, float y, float z) {
    for (size_t i = 0; i + 2 < positions.size(); i += 3) {
        positions[i] += x, positions[i + 1] += y, positions[i + 2] += z;
    }
    return *this;
}

namespace {

// Turns the pair (a, b) of every position and normal by `degrees`.
void Turn(MeshData& m, int a, int b, float degrees) {
    const float r = degrees * kPi / 180, c = std::cos(r), s = std::sin(r);
    for (std::vector<float>* v : {&m.positions, &m.normals}) {
        for (size_t i = 0; i + 2 < v->size(); i += 3) {
            // Both old values are read before either is overwritten, because each result depends
            // on both.
            const float x = (*v)[i + a], y = (*v)[i + b];
            (*v)[i + a] = c * x - s * y;
            (*v)[i + b] = s * x + c * y;
        }
    }
}

}  // namespace

MeshData& MeshData::RotateX(float degrees) {
    Turn(*this, 1, 2, degrees);
    return *this;
}

MeshData& MeshData::RotateY(float degrees) {
    // The pair is (z, x), not (x, z), to keep the turn counter-clockwise seen from +y: at 90
    // degrees a point on +z lands on +x. Swapping the axes would reverse the direction.
    Turn(*this, 2, 0, degrees);
    return *this;
}

MeshData& MeshData::RotateZ(float degrees) {
    Turn(*this, 0, 1, degrees);
    return *this;
}

MeshData Box(std::string name, float w, float h, float d) {
    MeshData m;
    m.name = std::move(name);
    const float hx = w / 2, hy = h / 2, hz = d / 2;
    // Each face: normal, then two axes spanning it (u, v), scaled to the half sizes.
    struct Face {
        float n[3], u[3], v[3];
    };
    // In each row u x v equals n, which makes the corner order below counter-clockwise from
    // outside; for the first, (0, 0, -1) x (0, 1, 0) = (1, 0, 0). Flipping the sign of one axis
    // alone would turn that face inside out.
    const Face faces[] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    const float half[3] = {hx, hy, hz};
    for (const Face& f : faces) {
        // Four new vertices per face, 24 in all: three faces meet at a box corner, and each needs
        // its own normal there to look flat.
        const uint16_t base = Count(m);
        for (int corner = 0; corner < 4; ++corner) {
            // The corners run round the face as (-1, -1), (1, -1), (1, 1), (-1, 1), so the
            // triangles 0 1 2 and 0 2 3 share one diagonal.
            const float su = (corner == 1 || corner == 2) ? 1.0f : -1.0f;
            const float sv = (corner >= 2) ? 1.0f : -1.0f;
            float p[3];
            // n, u and v lie along three different axes, so exactly one of them contributes to
            // each coordinate, giving -1 or 1 before the scaling.
            for (int k = 0; k < 3; ++k) p[k] = (f.n[k] + f.u[k] * su + f.v[k] * sv) * half[k];
            Vertex(m, p[0], p[1], p[2], f.n[0], f.n[1], f.n[2], (su + 1) / 2, (1 - sv) / 2);
        }
        Triangle(m, base, uint16_t(base + 1), uint16_t(base + 2));
        Triangle(m, base, uint16_t(base + 2), uint16_t(base + 3));
    }
    return m;
}

MeshData Cylinder(std::string name, float r0, float r1, float h, int segments, bool bottomCap, bool topCap) {
    MeshData m;
    m.name = std::move(name);
    // Side: the normal leans by the slope of the side.
    const float slope = (r0 - r1) / h;
    // With r0 = 2, r1 = 1 and h = 1 the slope is 1 and the normal points up at 45 degrees; equal
    // radii give a level normal. The height is a divisor, so it must not be 0.
    const float nl = std::sqrt(1 + slope * slope);
    // One column more than there are segments: the last repeats the first's position but has u = 1
    // instead of 0. Sharing them would squeeze the whole texture backwards into the last segment.
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * kPi * float(i) / float(segments);
        const float c = std::cos(a), s = std::sin(a);
        const float u = float(i) / float(segments);
        Vertex(m, r0 * c, 0, r0 * s, c / nl, slope / nl, s / nl, u, 1);
        Vertex(m, r1 * c, h, r1 * s, c / nl, slope / nl, s / nl, u, 0);
    }
    for (int i = 0; i < segments; ++i) {
        // Vertices went in as bottom, top pairs, so column i starts at 2 * i. For a cone with r1 =
        // 0 the two top vertices coincide; the first triangle then has no area and the second
        // forms the side.
        const uint16_t b0 = uint16_t(2 * i), t0 = uint16_t(b0 + 1), b1 = uint16_t(b0 + 2), t1 = uint16_t(b0 + 3);
        Triangle(m, b0, t0, t1);
        Triangle(m, b0, t1, b1);
    }
    // Caps get vertices of their own, because their normals point along y while those of the side
    // point outward. A radius of 0 leaves nothing to close, so the tip of a cone gets no cap.
    auto cap = [&](float y, float r, float ny) {
        if (r <= 0) return;
        const uint16_t centre = Count(m);
        Vertex(m, 0, y, 0, 0, ny, 0, 0.5f, 0.5f);
        for (int i = 0; i <= segments; ++i) {
            const float a = 2 * kPi * float(i) / float(segments);
            Vertex(m, r * std::cos(a), y, r * std::sin(a), 0, ny, 0, 0.5f + 0.5f * std::cos(a),
                   0.5f - 0.5f * std::sin(a));
        }
        for (int i = 0; i < segments; ++i) {
            const uint16_t a = uint16_t(centre + 1 + i), b = uint16_t(centre + 2 + i);
            // Growing angles go from +x towards +z, which is clockwise seen from above, so the top
            // cap swaps its last two corners to face up.
            if (ny > 0) Triangle(m, centre, b, a);
            else Triangle(m, centre, a, b);
        }
    };
    if (bottomCap) cap(0, r0, -1);
    if (topCap) cap(h, r1, 1);
    return m;
}

MeshData Plane(std::string name, float size, float uvRepeat) {
    MeshData m;
    m.name = std::move(name);
    const float h = size / 2;
    Vertex(m, -h, 0, h, 0, 1, 0, 0, uvRepeat);
    Vertex(m, h, 0, h, 0, 1, 0, uvRepeat, uvRepeat);
    Vertex(m, h, 0, -h, 0, 1, 0, uvRepeat, 0);
    Vertex(m, -h, 0, -h, 0, 1, 0, 0, 0);
    Triangle(m, 0, 1, 2);
    Triangle(m, 0, 2, 3);
    return m;
}

MeshData Torus(std::string name, float radius, float tube, int segments, int sides, float arcDegrees) {
    MeshData m;
    m.name = std::move(name);
    const float arc = arcDegrees * kPi / 180;
    // Each of the segments + 1 rings holds sides + 1 vertices, the last repeating the first for
    // the texture seam. A full circle repeats the first ring as well; a shorter arc leaves its two
    // ends open.
    for (int i = 0; i <= segments; ++i) {
        const float a = arc * float(i) / float(segments);
        for (int j = 0; j <= sides; ++j) {
            const float b = 2 * kPi * float(j) / float(sides);
            const float nx = std::cos(b) * std::cos(a), ny = std::sin(b), nz = std::cos(b) * std::sin(a);
            Vertex(m, (radius + tube * std::cos(b)) * std::cos(a), tube * std::sin(b),
                   (radius + tube * std::cos(b)) * std::sin(a), nx, ny, nz, float(i) / float(segments),
                   float(j) / float(sides));
        }
    }
    for (int i = 0; i < segments; ++i) {
        for (int j = 0; j < sides; ++j) {
            // a and b are the same place on neighbouring rings. With sides = 16 a ring takes 17
            // vertices, so i = 2, j = 3 gives a = 37 and b = 54.
            const uint16_t a = uint16_t(i * (sides + 1) + j), b = uint16_t(a + sides + 1);
            Triangle(m, a, uint16_t(a + 1), uint16_t(b + 1));
            Triangle(m, a, uint16_t(b + 1), b);
        }
    }
    return m;
}

MeshData Sphere(std::string name, float radius, int segments, int rings, float polarDegrees) {
    MeshData m;
    m.name = std::move(name);
    const float polar = polarDegrees * kPi / 180;
    // Rows run from the top pole down to the polar angle. The first row is a single point
    // repeated, so its vertices differ just in u, and one triangle of each quad there has no area.
    // Stopping short of 180 degrees leaves the bottom open.
    for (int j = 0; j <= rings; ++j) {
        const float t = polar * float(j) / float(rings);
        for (int i = 0; i <= segments; ++i) {
            const float a = 2 * kPi * float(i) / float(segments);
            const float nx = std::sin(t) * std::cos(a), ny = std::cos(t), nz = std::sin(t) * std::sin(a);
            Vertex(m, radius * nx, radius * ny, radius * nz, nx, ny, nz, float(i) / float(segments),
                   float(j) / float(rings));
        }
    }
    for (int j = 0; j < rings; ++j) {
        for (int i = 0; i < segments; ++i) {
            const uint16_t a = uint16_t(j * (segments + 1) + i), b = uint16_t(a + segments + 1);
            Triangle(m, a, uint16_t(a + 1), uint16_t(b + 1));
            Triangle(m, a, uint16_t(b + 1), b);
        }
    }
    return m;
}

MeshData RoundedBox(std::string name, float w, float h, float d, float radius, int steps) {
    // A box whose faces are grids, with rows and columns close together near the edges;
    // every point is then pulled onto the rounded surface: onto the inner box shrunk by
    // the radius, and out again by the radius along the way it came.
    MeshData m;
    m.name = std::move(name);
    const float half[3] = {w / 2, h / 2, d / 2};
    // Limiting the radius to the smallest half size keeps the inner box from getting a negative
    // extent, which would hand std::clamp below a lower bound above its upper one.
    const float r = std::min({radius, half[0], half[1], half[2]});
    // Positions along one axis from -hv to hv, 2 * (steps + 1) of them. With r = 1 and steps = 4
    // the distances from an edge are 0, 0.076, 0.293, 0.617 and 1. steps must be at least 1, as it
    // is a divisor.
    auto coords = [&](float hv) {
        std::vector<float> c;
        for (int k = 0; k <= steps; ++k) c.push_back(-hv + r * (1 - std::cos(float(k) / float(steps) * kPi / 2)));
        for (int k = steps; k >= 0; --k) c.push_back(hv - r * (1 - std::cos(float(k) / float(steps) * kPi / 2)));
        return c;
    };
    // Each face: its normal's axis and sign, and the two axes spanning it.
    struct Face {
        int n, u, v;
        float sign;
    };
    const Face faces[] = {{0, 1, 2, 1}, {0, 1, 2, -1}, {1, 2, 0, 1}, {1, 2, 0, -1}, {2, 0, 1, 1}, {2, 0, 1, -1}};
    for (const Face& f : faces) {
        const std::vector<float> us = coords(half[f.u]), vs = coords(half[f.v]);
        // The axes (n, u, v) are cyclic (x, y, z), so u x v points along +n: the grid is
        // counter-clockwise from outside on the positive face and clockwise on the other.
        const bool ccw = f.sign > 0;
        const uint16_t base = Count(m);
        const int nu = int(us.size()), nv = int(vs.size());
        for (int j = 0; j < nv; ++j) {
            for (int i = 0; i < nu; ++i) {
                float p[3];
                p[f.n] = f.sign * half[f.n];
                p[f.u] = us[size_t(i)];
                p[f.v] = vs[size_t(j)];
                float inner[3], n[3];
                // With half sizes 1 and r = 0.25, the edge point (1, 1, 0) clamps to (0.75, 0.75,
                // 0), gets the normal (0.707, 0.707, 0) and ends at about (0.927, 0.927, 0). In
                // the flat middle of a face the point comes back to where it was.
                for (int k = 0; k < 3; ++k) inner[k] = std::clamp(p[k], -(half[k] - r), half[k] - r);
                float len = 0;
                for (int k = 0; k < 3; ++k) len += (p[k] - inner[k]) * (p[k] - inner[k]);
                len = std::sqrt(len);
                // With a radius of 0 the point and its clamped copy coincide and give no
                // direction, so the face's own normal is used instead of dividing by 0.
                for (int k = 0; k < 3; ++k) n[k] = len > 1e-7f ? (p[k] - inner[k]) / len : (k == f.n ? f.sign : 0.f);
                Vertex(m, inner[0] + n[0] * r, inner[1] + n[1] * r, inner[2] + n[2] * r, n[0], n[1], n[2],
                       float(i) / float(nu - 1), 1 - float(j) / float(nv - 1));
            }
        }
        for (int j = 0; j + 1 < nv; ++j) {
            for (int i = 0; i + 1 < nu; ++i) {
                const uint16_t a = uint16_t(base + j * nu + i), b = uint16_t(a + 1), c = uint16_t(a + nu),
                               e = uint16_t(c + 1);
                if (ccw) {
                    Triangle(m, a, b, e);
                    Triangle(m, a, e, c);
                } else {
                    Triangle(m, a, e, b);
                    Triangle(m, a, c, e);
                }
            }
        }
    }
    return m;
}

bool WriteGlb(const std::string& path, const std::vector<MeshData>& meshes) {
    std::string bin, nodes, gltfMeshes, accessors, views;
    int accessor = 0, view = 0;
    // The offset is taken before Append, and byteLength leaves out the padding. The counter, still
    // 0 for the first view, also decides whether a comma goes in front.
    auto addView = [&](const void* data, size_t bytes, int target) {
        const size_t offset = bin.size();
        Append(bin, data, bytes);
        views += std::string(view ? "," : "") + "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                 ",\"byteLength\":" + std::to_string(bytes) + ",\"target\":" + std::to_string(target) + "}";
        return view++;
    };
    auto addAccessor = [&](int bufferView, int componentType, size_t count, const char* type, const std::string& extra) {
        accessors += std::string(accessor ? "," : "") + "{\"bufferView\":" + std::to_string(bufferView) +
                     ",\"componentType\":" + std::to_string(componentType) + ",\"count\":" + std::to_string(count) +
                     ",\"type\":\"" + type + "\"" + extra + "}";
        return accessor++;
    };
    for (size_t i = 0; i < meshes.size(); ++i) {
        const MeshData& m = meshes[i];
        const size_t n = m.positions.size() / 3;
        float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
        for (size_t v = 0; v < n; ++v) {
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], m.positions[v * 3 + k]);
                hi[k] = std::max(hi[k], m.positions[v * 3 + k]);
            }
        }
        const std::string bounds = ",\"min\":[" + Num(lo[0]) + "," + Num(lo[1]) + "," + Num(lo[2]) + "],\"max\":[" +
                                   Num(hi[0]) + "," + Num(hi[1]) + "," + Num(hi[2]) + "]";
        // addView runs first, as its result is an argument of addAccessor. Each mesh adds four
        // views and four accessors, so mesh i owns numbers 4 * i to 4 * i + 3. glTF requires min
        // and max for positions, so the bounds go with this accessor.
        const int pos = addAccessor(addView(m.positions.data(), m.positions.size() * 4, 34962), 5126, n, "VEC3", bounds);
        const int nor = addAccessor(addView(m.normals.data(), m.normals.size() * 4, 34962), 5126, n, "VEC3", "");
        const int uv = addAccessor(addView(m.uvs.data(), m.uvs.size() * 4, 34962), 5126, n, "VEC2", "");
        const int idx = addAccessor(addView(m.indices.data(), m.indices.size() * 2, 34963), 5123, m.indices.size(),
                                    "SCALAR", "");
        const std::string sep = i ? "," : "";
        gltfMeshes += sep + "{\"name\":\"" + m.name + "\",\"primitives\":[{\"attributes\":{\"POSITION\":" +
                      std::to_string(pos) + ",\"NORMAL\":" + std::to_string(nor) + ",\"TEXCOORD_0\":" +
                      std::to_string(uv) + "},\"indices\":" + std::to_string(idx) + ",\"mode\":4}]}";
        nodes += sep + "{\"name\":\"" + m.name + "\",\"mesh\":" + std::to_string(i) + "}";
    }
    std::string nodeList;
    for (size_t i = 0; i < meshes.size(); ++i) nodeList += (i ? "," : "") + std::to_string(i);
    std::string json = "{\"asset\":{\"version\":\"2.0\",\"generator\":\"vistel-demo-media\"},\"scene\":0,"
                       "\"scenes\":[{\"nodes\":[" + nodeList + "]}],\"nodes\":[" + nodes + "],\"meshes\":[" +
                       gltfMeshes + "],\"accessors\":[" + accessors + "],\"bufferViews\":[" + views +
                       "],\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) + "}]}";
    while (json.size() % 4) json.push_back(' ');

    std::string glb;
    PutU32(glb, 0x46546C67);  // "glTF"
    PutU32(glb, 2);
    // The total covers the 12-byte header and two chunks with 8 bytes of header each: 600 bytes of
    // JSON and 840 of data make 1468. The JSON must already be padded here, since its length is
    // counted in both headers.
    PutU32(glb, uint32_t(12 + 8 + json.size() + 8 + bin.size()));
    PutU32(glb, uint32_t(json.size()));
    PutU32(glb, 0x4E4F534A);  // "JSON"
    glb += json;
    PutU32(glb, uint32_t(bin.size()));
    PutU32(glb, 0x004E4942);  // "BIN\0"
    glb += bin;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(glb.data(), 1, glb.size(), f) == glb.size();
    // fclose comes first so the file is closed even after a short write; it can also report an
    // error from flushing buffered data.
    return (std::fclose(f) == 0) && ok;
}

}  // namespace vistel::demo
