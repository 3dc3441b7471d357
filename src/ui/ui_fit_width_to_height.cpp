/*
 * Copies one rectangle's size to another with the sides swapped: 300 × 200 becomes 200 × 300.
 */
#include "ui/ui_fit_width_to_height.h"

#include "platform/core/fields.h"
#include "platform/ui/rect_transform.h"

namespace vistel {

void UIFitWidthToHeight::Fields(FieldVisitor& v) {
    v("target", target);
    v("source", source);
}

void UIFitWidthToHeight::Update() {
    if (!target || !source) return;
    // Taken before both writes, so resizing target cannot alter the second value.
    const Rect r = source->rect();
    target->SetSizeWithCurrentAnchors(Axis::Horizontal, r.height);
    target->SetSizeWithCurrentAnchors(Axis::Vertical, r.width);
}

}  // namespace vistel
