#pragma once
// A named list of claims, the timed texts shown over a product.

#include <string>
#include <vector>

#include "platform/core/fields.h"

namespace vistel {

class VistelClaim {
public:
    // String key of the claim's text.
    std::string textKey;

    void Fields(FieldVisitor& v);
};

class VistelClaimCollection {
public:
    std::string name;
    std::vector<VistelClaim> claims;

    void Fields(FieldVisitor& v);
};

}  // namespace vistel
