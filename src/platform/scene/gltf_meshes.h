#pragma once
// Meshes from glTF 2.0 binary files (.glb, buffers embedded), through tinygltf.
//
// Each glTF mesh becomes one engine Mesh: its triangle primitives are joined into one
// vertex and index list (positions, normals, the first uv set). The file's axes are
// converted to the engine's (left-handed, +y up, +z forward; rows of textures bottom
// first): x is mirrored, triangle corners are reordered to keep their front side, and
// v becomes 1 − v. Node transforms, images, materials and animations are not read.
// The file is untrusted: every index, count and offset is checked, external files are
// never opened, and a bad file fails cleanly. Callable from any thread.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "platform/render/mesh.h"

namespace vistel {

struct GltfMeshes {
    struct Entry {
        std::string name;  // the glTF mesh's name (may be empty)
        std::shared_ptr<Mesh> mesh;
    };
    // Every mesh of the file, in the file's order.
    static Result<std::vector<Entry>> Decode(std::string_view bytes);
};

}  // namespace vistel
