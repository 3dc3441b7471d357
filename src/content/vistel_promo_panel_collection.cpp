/*
 * Binds a named set of panels to its document keys.
 */
#include "content/vistel_promo_panel_collection.h"

namespace vistel {

void VistelPromoPanelCollection::Fields(FieldVisitor& v) {
    v("name", name);
    v("promos", promos);
}

}  // namespace vistel
