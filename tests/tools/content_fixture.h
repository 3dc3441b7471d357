#pragma once
// A small content folder shared by the tool tests: start-up configuration, an image, a
// product folder and the product's scene folder, with fixed stamps.

#include "tools/tool_fixture.h"

namespace vistel::test {

inline void WriteFixture(const TempDir& src) {
    WriteFile(src / "config_vistel.json", R"({"version":"4.1.2"})", 1700000001);
    WriteFile(src / "strings.json", R"({"strings":[]})", 1700000002);
    WriteFile(src / "images/tile.png", "123456789", 1700000003);
    WriteFile(src / "prod.a/config_prod.a.json", "{}", 1700000004);
    // Past 2038: updated_at is unsigned 32-bit.
    WriteFile(src / "prod.a/media/clip.mp4", "", 4000000000);
    WriteFile(src / "scenes/prod.a/scenes/prod.a.scene", R"({"version":1,"objects":[]})");
    WriteFile(src / "scenes/prod.a/textures/t.png", "png-bytes");
    WriteFile(src / "scenes/prod.a/meshes/body.glb", std::string(4000, 'm'));
    WriteFile(src / "images/.DS_Store", "finder droppings");
}

}  // namespace vistel::test
