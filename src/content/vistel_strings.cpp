/*
 * Hands each of the five optional lists to the visitor under its member's name.
 */
#include "content/vistel_strings.h"

namespace vistel {

void VistelStrings::Fields(FieldVisitor& v) {
    v("strings", strings);
    v("galleries", galleries);
    v("specs", specs);
    v("catalogs", catalogs);
    v("claims", claims);
}

}  // namespace vistel
