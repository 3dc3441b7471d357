#pragma once
// The product menu grid: columns of tiles.

#include <string>
#include <vector>

#include "content/vistel_ui_grid_panel.h"

namespace vistel {

class VistelUIGridColumn {
public:
    std::vector<VistelUIGridPanel> panels;
    std::vector<std::string> languageExcludes;

    void Fields(FieldVisitor& v);
};

class VistelUIGrid {
public:
    std::vector<VistelUIGridColumn> columns;

    void Fields(FieldVisitor& v);
};

}  // namespace vistel
