/*
 * Binds a named list of specification items to document keys.
 */
#include "content/vistel_spec_collection.h"

namespace vistel {

void VistelSpecCollection::Fields(FieldVisitor& v) {
    v("name", name);
    v("specs", specs);
}

}  // namespace vistel
