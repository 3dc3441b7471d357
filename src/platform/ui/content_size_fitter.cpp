/*
 * Resizes its own rectangle, one axis per call, to the minimum or preferred size that
 * LayoutUtility reports for that same rectangle; an axis set to Unconstrained, or an object
 * without a RectTransform, is left as it is.
 */
#include "platform/ui/content_size_fitter.h"

#include "platform/core/fields.h"
#include "platform/ui/rect_transform.h"

namespace vistel {

void ContentSizeFitter::Fields(FieldVisitor& v) {
    v("horizontalFit", horizontalFit);
    v("verticalFit", verticalFit);
}

void ContentSizeFitter::SetLayoutHorizontal() { Fit(Axis::Horizontal); }
void ContentSizeFitter::SetLayoutVertical() { Fit(Axis::Vertical); }

void ContentSizeFitter::Fit(Axis axis) {
    auto rt = RectTransform::Of(transform());
    if (!rt) return;
    const FitMode mode = axis == Axis::Horizontal ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained) return;
    const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
    rt->SetSizeWithCurrentAnchors(axis, size);
}

}  // namespace vistel
