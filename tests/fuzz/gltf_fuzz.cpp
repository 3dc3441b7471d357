// A glTF binary mesh file from a scene archive.
#include "fuzz/fuzz_support.h"
#include "platform/scene/gltf_meshes.h"

using namespace vistel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto meshes = GltfMeshes::Decode(fuzz::Input(data, size));
    if (!meshes) return 0;
    for (const auto& m : *meshes) fuzz::Require(m.mesh != nullptr);
    return 0;
}
