/*
 * Turns markup reading on as VistelText::Setup takes the label, before Refresh writes to it.
 */
#include "i18n/vistel_text_pro.h"

#include "platform/core/object.h"
#include "platform/ui/text.h"

namespace vistel {

Text* VistelTextPro::TakeLabel() const {
    Text* label = GetComponent<Text>();
    if (label) label->supportRichText = true;
    return label;
}

}  // namespace vistel
