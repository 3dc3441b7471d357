/*
 * Names a tile's members to a field visitor and picks its scene by type, so a Compare tile yields
 * its product too.
 */
#include "content/vistel_ui_grid_panel.h"

namespace vistel {

void VistelUIGridPanel::Fields(FieldVisitor& v) {
    v("type", type);
    v("product", product);
    v("mde", mde);
    v("compareName", compareName);
    v("compares", compares);
    v("languageExcludes", languageExcludes);
    v("thumbnail", thumbnail);
}

const VistelScene& VistelUIGridPanel::Scene() const {
    if (type == VistelUIGridPanelType::MDE) return mde;
    return product;
}

}  // namespace vistel
