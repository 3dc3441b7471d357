/*
 * Binds a promotion panel to its document keys and formats it for logs.
 */
#include "content/vistel_promo_panel.h"

#include "platform/log/log.h"

namespace vistel {

void VistelPromoPanel::Fields(FieldVisitor& v) {
    v("template", templateIndex);
    v("icon", icon);
    v("headlineKey", headlineKey);
    v("textKey", textKey);
    v("buttonTextKey", buttonTextKey);
    v("infoLink", infoLink);
    v("product", product);
    v("feature", feature);
    v("url", url);
}

std::string VistelPromoPanel::ToString() const {
    // With infoLink -1, product "abc", feature 2 and headlineKey "h" this gives "VistelPromoPanel
    // -1 abc:2 txt:h".
    return Format("VistelPromoPanel {0} {1}:{2} txt:{3}", infoLink, product, feature, headlineKey);
}

}  // namespace vistel
