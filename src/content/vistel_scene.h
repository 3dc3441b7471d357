#pragma once
// What the menu knows about a product scene: its names, the version of its scene
// archive and its base radius. Products add their family line; multi-device
// experiences are exactly a scene.

#include <cstdint>
#include <string>

#include "platform/core/fields.h"

namespace vistel {

class VistelScene {
public:
    // Display name.
    std::string name;
    // Scene name: the product's identifier everywhere else (grid buttons, analytics,
    // asset folder, scene archive).
    std::string scene;
    // Version of the product's scene archive; a lookup with version 0 accepts any.
    uint32_t bundleVersionAndroid = 0;
    uint32_t bundleVersionIos = 0;
    float baseRadius = 0;

    void Fields(FieldVisitor& v);

    uint32_t bundleVersion() const { return bundleVersionAndroid; }
};

class VistelMenuProduct : public VistelScene {
public:
    // The product family line shown above the name on its tile.
    std::string familly;

    void Fields(FieldVisitor& v);
};

class VistelMultiDeviceExperience : public VistelScene {
public:
    void Fields(FieldVisitor& v) { VistelScene::Fields(v); }
};

}  // namespace vistel
