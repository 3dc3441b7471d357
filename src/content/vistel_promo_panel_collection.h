#pragma once
// A named set of promotion panels.

#include <string>
#include <vector>

#include "content/vistel_promo_panel.h"

namespace vistel {

class VistelPromoPanelCollection {
public:
    std::string name;
    std::vector<VistelPromoPanel> promos;

    void Fields(FieldVisitor& v);
};

}  // namespace vistel
