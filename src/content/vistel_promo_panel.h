#pragma once
// One promotion panel: a headline, a text and a button that opens a product.

#include <cstdint>
#include <string>

#include "platform/core/fields.h"

namespace vistel {

class VistelPromoPanel {
public:
    // Index of the visual template ("template" in documents, a C++ keyword).
    int32_t templateIndex = 0;
    // Asset-list file name of the icon; empty hides it.
    std::string icon;
    std::string headlineKey;
    std::string textKey;
    // An empty caption hides the button.
    std::string buttonTextKey;
    int32_t infoLink = -1;
    // Scene name of the product that the button opens.
    std::string product;
    // Feature (mode) to enter after the product has loaded.
    int32_t feature = 0;
    std::string url;

    void Fields(FieldVisitor& v);

    // "VistelPromoPanel {infoLink} {product}:{feature} txt:{headlineKey}", for logs.
    std::string ToString() const;
};

}  // namespace vistel
