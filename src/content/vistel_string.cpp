/*
 * Binds a keyed text and its variants to document keys.
 */
#include "content/vistel_string.h"

namespace vistel {

void VistelString::Fields(FieldVisitor& v) {
    v("key", key);
    v("value", value);
    v("valueEN", valueEN);
    v("valueES", valueES);
    v("valuePL", valuePL);
}

}  // namespace vistel
