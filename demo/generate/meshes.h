#pragma once
// Simple solids for the demo's product scenes, written as glTF 2.0 binary files
// (.glb, one embedded buffer; positions, normals, one uv set, 16-bit indices).

#include <cstdint>
#include <string>
#include <vector>

namespace vistel::demo {

struct MeshData {
    std::string name;
    std::vector<float> positions;  // x, y, z per vertex
    std::vector<float> normals;    // x, y, z per vertex
    std::vector<float> uvs;        // u, v per vertex
    std::vector<uint16_t> indices; // triangles, counter-clockwise seen from outside

    // Moves every vertex by (x, y, z).
    MeshData& Offset(float x, float y, float z);
    // Turns the mesh about an axis through the origin by `degrees` (counter-clockwise seen
    // from the axis' positive end).
    MeshData& RotateX(float degrees);
    MeshData& RotateY(float degrees);
    MeshData& RotateZ(float degrees);
};

// An axis-aligned box centred on the origin.
MeshData Box(std::string name, float width, float height, float depth);
// A frustum along +y from y = 0 to `height` (a cylinder when the radii agree, a cone
// when the top radius is 0), with caps where `caps` says so.
MeshData Cylinder(std::string name, float bottomRadius, float topRadius, float height, int segments,
                  bool bottomCap = true, bool topCap = true);
// A square in the x-z plane facing +y, centred on the origin.
MeshData Plane(std::string name, float size, float uvRepeat = 1);
// A ring about the y axis; with `arcDegrees` below 360 an open arc from +x towards +z.
MeshData Torus(std::string name, float radius, float tube, int segments, int sides, float arcDegrees = 360);
// A sphere about the origin, or its cap down to `polarDegrees` from the top (+y).
MeshData Sphere(std::string name, float radius, int segments, int rings, float polarDegrees = 180);
// A box centred on the origin whose edges and corners are rounded by `radius`.
MeshData RoundedBox(std::string name, float width, float height, float depth, float radius, int steps = 4);

bool WriteGlb(const std::string& path, const std::vector<MeshData>& meshes);

}  // namespace vistel::demo
