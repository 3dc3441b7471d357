/*
 * Names the members of a grid and of its columns to a field visitor.
 */
#include "content/vistel_ui_grid.h"

namespace vistel {

void VistelUIGridColumn::Fields(FieldVisitor& v) {
    v("panels", panels);
    v("languageExcludes", languageExcludes);
}

void VistelUIGrid::Fields(FieldVisitor& v) {
    v("columns", columns);
}

}  // namespace vistel
