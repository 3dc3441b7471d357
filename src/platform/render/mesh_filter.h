#pragma once
// Holds the mesh that the MeshRenderer on the same object draws.

#include <memory>

#include "platform/core/component.h"
#include "platform/render/mesh.h"

namespace vistel {

class MeshFilter final : public Component {
    VISTEL_COMPONENT(MeshFilter)
public:
    void Fields(FieldVisitor& v) override;
    bool IsBehaviour() const override { return false; }

    std::shared_ptr<Mesh> sharedMesh;
    Mesh* mesh() const { return sharedMesh.get(); }
};

}  // namespace vistel
