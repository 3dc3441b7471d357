#pragma once
// One specification item shown over the product: text, icon and what selecting it does.

#include <cstdint>
#include <string>
#include <vector>

#include "content/vistel_menu_compare_column.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace vistel {

class VistelSpec {
public:
    // Index of the visual template ("template" in documents, a C++ keyword).
    int32_t templateIndex = 0;
    // Asset-list file name of the icon; empty hides the icon.
    std::string icon;
    std::string bodyKey;
    // Index of a gallery slide to show when selected; negative means none.
    int32_t mediaLink = -1;
    // Animation trigger fired on the design catalogue's state machines when selected.
    std::string triggerName;
    // Opened in the browser when selected.
    std::string externalUrl;
    // 2: the information screen built from `screendata`; any other value above 0:
    // the legal screen; 0 or below: nothing.
    int32_t infoLink = -1;
    // Anchor within the parent, as fractions of its size ({"x": .., "y": ..}).
    Vec2 position{0, 0};
    std::vector<VistelMenuCompareColumn> screendata;

    void Fields(FieldVisitor& v);

    bool OpensInfoScreen() const { return infoLink == 2; }
    bool OpensLegalScreen() const { return infoLink > 0 && infoLink != 2; }
};

}  // namespace vistel
