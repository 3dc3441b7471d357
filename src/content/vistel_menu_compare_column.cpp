/*
 * Binds comparison columns to document keys; a column is nothing but its list of lines.
 */
#include "content/vistel_menu_compare_column.h"

namespace vistel {

void VistelMenuCompareLine::Fields(FieldVisitor& v) {
    v("template", templateIndex);
    v("icon", icon);
    v("text", text);
    v("bodyKey", bodyKey);
}

void VistelMenuCompareColumn::Fields(FieldVisitor& v) {
    v("lines", lines);
}

}  // namespace vistel
