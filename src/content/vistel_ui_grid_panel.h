#pragma once
// One tile of the menu grid: a product, a comparison or a multi-device experience.

#include <cstdint>
#include <string>
#include <vector>

#include "content/vistel_menu_compare_column.h"
#include "content/vistel_scene.h"

namespace vistel {

enum class VistelUIGridPanelType : int32_t {
    Product = 0,
    Compare = 1,
    MDE = 2,
};

class VistelUIGridPanel {
public:
    VistelUIGridPanelType type = VistelUIGridPanelType::Product;
    // For a Product tile (a Compare tile keeps it empty).
    VistelMenuProduct product;
    // For an MDE tile.
    VistelMultiDeviceExperience mde;
    // For a Compare tile; also its analytics name.
    std::string compareName;
    std::vector<VistelMenuCompareColumn> compares;
    std::vector<std::string> languageExcludes;
    // Asset-list file name of the tile image; empty shows no image.
    std::string thumbnail;

    void Fields(FieldVisitor& v);

    // The tile's scene: `mde` for an MDE tile, else `product`.
    const VistelScene& Scene() const;
};

}  // namespace vistel
