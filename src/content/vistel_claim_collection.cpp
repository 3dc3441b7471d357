/*
 * Passes a claim's text key, and a collection's name and claims, to a field visitor.
 */
#include "content/vistel_claim_collection.h"

namespace vistel {

void VistelClaim::Fields(FieldVisitor& v) {
    v("textKey", textKey);
}

void VistelClaimCollection::Fields(FieldVisitor& v) {
    v("name", name);
    v("claims", claims);
}

}  // namespace vistel
