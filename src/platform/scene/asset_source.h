#pragma once
// Where the "$asset" references of a scene document are read from (FORMAT.md §1.4):
// a scene archive, the built-in scenes, or a folder. Main thread only.

#include <cstddef>
#include <memory>
#include <string_view>
#include <typeinfo>

#include "platform/core/asset.h"
#include "platform/core/result.h"

namespace vistel {

class AssetSource {
public:
    virtual ~AssetSource() = default;
    // The asset that `reference` names ("textures/logo.png", "meshes/chair.glb#Seat"),
    // in the form a field of type `want` takes (a Sprite field gets a sprite over the
    // image, a texture field the texture). The same reference and form give the same
    // shared asset while it is cached. The asset's name is the reference.
    virtual Result<std::shared_ptr<Asset>> Load(std::string_view reference, const std::type_info& want) = 0;
    // Drops the cached assets that nothing outside the cache holds; returns how many.
    virtual size_t FreeUnused() { return 0; }
};

}  // namespace vistel
