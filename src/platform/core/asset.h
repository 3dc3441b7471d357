#pragma once
// Base of shared resources that components point to (textures, sprites, meshes,
// materials): owned by shared pointers, named after their source in an archive.

#include <string>

namespace vistel {

class Asset {
public:
    virtual ~Asset() = default;
    std::string name;
};

}  // namespace vistel
