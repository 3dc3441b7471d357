#pragma once
// Draws the mesh of the object's MeshFilter with its materials: slot i shades the
// mesh's triangles (one submesh); further slots draw the mesh again on top, as
// extra passes.

#include "platform/render/renderer.h"

namespace vistel {

class Mesh;

class MeshRenderer final : public Renderer {
    VISTEL_COMPONENT(MeshRenderer)
public:
    // The mesh of the MeshFilter on the same object, or none.
    Mesh* mesh() const;
    // The mesh's box carried to world space; a point at the object's position without a mesh.
    Bounds bounds() const override;
};

}  // namespace vistel
