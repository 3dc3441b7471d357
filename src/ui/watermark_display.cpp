/*
 * Builds the label's text once, in Start, from the fields that Fields hands to the visitor by
 * name.
 */
#include "ui/watermark_display.h"

#include <algorithm>

#include "content/vistel_password_modal.h"
#include "platform/core/fields.h"
#include "platform/ui/text.h"

namespace vistel {

void WatermarkDisplay::Fields(FieldVisitor& v) {
    v("output", output);
    v("count", count);
    v("newLines", newLines);
}

void WatermarkDisplay::Start() {
    if (!output) return;
    const std::string user = VistelPasswordModal::user();
    // Clamped at zero, since a negative number cast to size_t would ask for a huge string.
    const std::string breaks(size_t(std::max(newLines - 1, 0)), '\n');
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) text += breaks;
        text += user;
    }
    output->text = std::move(text);
}

}  // namespace vistel
