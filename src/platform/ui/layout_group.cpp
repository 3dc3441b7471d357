/*
 * Measures the children of a layout group and places them in a row or column. The horizontal
 * calculation must run first, because it collects the child list that the other passes reuse.
 * CalcAlongAxis then stores an axis's totals, and SetChildrenAlongAxis compares them with the
 * group's actual size to share out space, so each axis must be calculated before it is set. Both
 * take the axis being worked on and whether the group stacks vertically, which lets the row and
 * column classes share one implementation.
 */
#include "platform/ui/layout_group.h"

#include <algorithm>

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"

namespace vistel {

void LayoutGroup::Fields(FieldVisitor& v) {
    v("padding", padding);
    v("childAlignment", childAlignment);
}

void LayoutGroup::Awake() {
    if (gameObject() && !RectTransform::Of(transform())) gameObject()->AddComponent<RectTransform>();
}

RectTransform* LayoutGroup::rectTransform() const { return RectTransform::Of(transform()); }

void LayoutGroup::CalculateLayoutInputHorizontal() {
    // Rebuilt from scratch on each horizontal pass. The list holds plain pointers, so it is only
    // as current as the last such pass.
    m_rectChildren.clear();
    Object* o = gameObject();
    if (!o) return;
    for (auto& ch : o->children()) {
        if (!ch->activeInHierarchy()) continue;
        auto rt = RectTransform::Of(&ch->transform());
        if (!rt || LayoutUtility::IgnoresLayout(rt)) continue;
        m_rectChildren.push_back(rt);
    }
}

// Adds the leading padding to the aligned share of the free space. With 200 available, padding 10
// on both sides, content 100 and alignment 0.5, the surplus is 80 and the start is 10 + 40 = 50.
// Content too large makes the surplus negative, which moves the start back by the same share.
float LayoutGroup::GetStartOffset(Axis axis, float requiredSpaceWithoutPadding) const {
    const float required =
        requiredSpaceWithoutPadding + float(axis == Axis::Horizontal ? padding.horizontal() : padding.vertical());
    RectTransform* rt = rectTransform();
    const float available = rt ? At(rt->rect().size(), axis) : 0;
    const float surplus = available - required;
    return float(axis == Axis::Horizontal ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, Axis axis) {
    At(m_totalMin, axis) = totalMin;
    At(m_totalPreferred, axis) = totalPreferred;
    At(m_totalFlexible, axis) = totalFlexible;
}

// Sets only the position and keeps the child's sizeDelta. The values of the other axis are read
// and written back unchanged, so the two axes can be set in separate passes.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, Axis axis, float pos, float scaleFactor) {
    if (!child) return;
    const int i = int(axis);
    Vec2 aMin = child->anchorMin(), aMax = child->anchorMax(), ap = child->anchoredPosition();
    aMin[i] = aMax[i] = axis == Axis::Horizontal ? 0.0f : 1.0f;
    const Vec2 size = child->sizeDelta();
    const Vec2 pivot = child->pivot();
    // `pos` is the distance to the child's near edge, while anchoredPosition places its pivot, so
    // the scaled part between them is added. Vertical positions count down from the top anchor and
    // are therefore negative: pos 10, height 40, pivot 0.5 and scale 1 give −10 − 20 = −30.
    ap[i] = axis == Axis::Horizontal ? pos + size[i] * pivot[i] * scaleFactor : -pos - size[i] * (1 - pivot[i]) * scaleFactor;
    child->Set(aMin, aMax, pivot, ap, size);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, Axis axis, float pos, float size, float scaleFactor) {
    if (!child) return;
    const int i = int(axis);
    Vec2 aMin = child->anchorMin(), aMax = child->anchorMax(), ap = child->anchoredPosition(), sd = child->sizeDelta();
    aMin[i] = aMax[i] = axis == Axis::Horizontal ? 0.0f : 1.0f;
    // With both anchors at the same point on this axis, sizeDelta is the child's size itself,
    // before scaling.
    sd[i] = size;
    const Vec2 pivot = child->pivot();
    ap[i] = axis == Axis::Horizontal ? pos + size * pivot[i] * scaleFactor : -pos - size * (1 - pivot[i]) * scaleFactor;
    child->Set(aMin, aMax, pivot, ap, sd);
}

void HorizontalOrVerticalLayoutGroup::Fields(FieldVisitor& v) {
    LayoutGroup::Fields(v);
    v("spacing", spacing);
    v("childForceExpandWidth", childForceExpandWidth);
    v("childForceExpandHeight", childForceExpandHeight);
    v("childControlWidth", childControlWidth);
    v("childControlHeight", childControlHeight);
    v("childScaleWidth", childScaleWidth);
    v("childScaleHeight", childScaleHeight);
    v("reverseArrangement", reverseArrangement);
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, Axis axis, bool controlSize,
                                                     bool forceExpand, float& min, float& preferred,
                                                     float& flexible) const {
    if (!controlSize) {
        min = At(child->sizeDelta(), axis);
        preferred = min;
        flexible = 0;
    } else {
        const LayoutSizes s = LayoutUtility::GetSizes(child, axis);
        min = s.min;
        preferred = s.preferred;
        flexible = s.flexible;
    }
    // Applies to children that keep their own size too: their cell grows, and the caller aligns
    // them inside it.
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(Axis axis, bool isVertical) {
    const bool horizontal = axis == Axis::Horizontal;
    const float combinedPadding = float(horizontal ? padding.horizontal() : padding.vertical());
    const bool controlSize = horizontal ? childControlWidth : childControlHeight;
    const bool useScale = horizontal ? childScaleWidth : childScaleHeight;
    const bool forceExpand = horizontal ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True when `axis` runs across the stacking direction: the horizontal axis of a column or the
    // vertical axis of a row. Sizes across take the largest child; sizes along add up.
    const bool alongOtherAxis = isVertical ^ !horizontal;
    const auto& children = rectChildren();
    for (RectTransform* child : children) {
        float min, preferred, flexible;
        GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
        const float scale = useScale ? child->localScale()[int(axis)] : 1;
        if (alongOtherAxis) {
            totalMin = std::max(min * scale + combinedPadding, totalMin);
            totalPreferred = std::max(preferred * scale + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible * scale, totalFlexible);
        } else {
            totalMin += min * scale + spacing;
            totalPreferred += preferred * scale + spacing;
            totalFlexible += flexible * scale;
        }
    }
    // The loop adds spacing after every child, so the last one is taken back. Three children of 20
    // with spacing 5 and total padding 10 give 10 + 75 − 5 = 80. Without children nothing was
    // added, and the total stays the padding.
    if (!alongOtherAxis && !children.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Reads the group's current rectangle, so the group's own size on this axis must be set before
// this runs.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(Axis axis, bool isVertical) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const bool horizontal = axis == Axis::Horizontal;
    const float size = At(rt->rect().size(), axis);
    const bool controlSize = horizontal ? childControlWidth : childControlHeight;
    const bool useScale = horizontal ? childScaleWidth : childScaleHeight;
    const bool forceExpand = horizontal ? childForceExpandWidth : childForceExpandHeight;
    const float alignmentOnAxis = GetAlignmentOnAxis(axis);
    const bool alongOtherAxis = isVertical ^ !horizontal;
    const auto& children = rectChildren();
    const size_t n = children.size();

    if (alongOtherAxis) {
        const float innerSize = size - float(horizontal ? padding.horizontal() : padding.vertical());
        for (RectTransform* child : children) {
            float min, preferred, flexible;
            GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
            const float scale = useScale ? child->localScale()[int(axis)] : 1;
            // The inner std::max keeps the upper bound from falling below `min`, which std::clamp
            // requires. In a group of 200 with total padding 20, a child with min 50 and preferred
            // 100 gets 100, or the whole inner 180 when flexible.
            const float required = std::clamp(innerSize, min, std::max(min, flexible > 0 ? size : preferred));
            const float start = GetStartOffset(axis, required * scale);
            if (controlSize) {
                SetChildAlongAxis(child, axis, start, required, scale);
            } else {
                // The child keeps its own size, so it is aligned within the space reserved for it:
                // 100 in 180 at alignment 0.5 moves by 40.
                const float offsetInCell = (required - At(child->sizeDelta(), axis)) * alignmentOnAxis;
                SetChildAlongAxis(child, axis, start + offsetInCell, scale);
            }
        }
        return;
    }

    float pos = float(horizontal ? padding.left : padding.top);
    float itemFlexibleMultiplier = 0;
    // Space beyond the preferred total goes to flexible children, or, if there are none, moves the
    // whole content by alignment. With size 300, preferred total 200 and flexible sizes 1 and 3,
    // the multiplier is 25 and the children gain 25 and 75. The padding is subtracted for
    // GetStartOffset because that adds it again.
    const float surplus = size - GetTotalPreferredSize(axis);
    if (surplus > 0) {
        if (GetTotalFlexibleSize(axis) == 0)
            pos = GetStartOffset(axis, GetTotalPreferredSize(axis) - float(horizontal ? padding.horizontal() : padding.vertical()));
        else if (GetTotalFlexibleSize(axis) > 0)
            itemFlexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
    }
    // How far children grow from minimum to preferred. Totals of 100 and 200 in a size of 150 give
    // 0.5, so a child with min 20 and preferred 60 gets 40. Equal totals leave it at 0, which
    // avoids dividing by zero. Below the minimum total it also stays 0, so children keep their
    // minimum and run past the group's end.
    float minMaxLerp = 0;
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        minMaxLerp = std::clamp((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)), 0.0f, 1.0f);
    for (size_t k = 0; k < n; ++k) {
        // Only the order of placement is reversed; the totals do not depend on it.
        RectTransform* child = children[reverseArrangement ? n - 1 - k : k];
        float min, preferred, flexible;
        GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
        const float scale = useScale ? child->localScale()[int(axis)] : 1;
        float childSize = min + (preferred - min) * minMaxLerp;
        childSize += flexible * itemFlexibleMultiplier;
        if (controlSize) {
            SetChildAlongAxis(child, axis, pos, childSize, scale);
        } else {
            const float offsetInCell = (childSize - At(child->sizeDelta(), axis)) * alignmentOnAxis;
            SetChildAlongAxis(child, axis, pos + offsetInCell, scale);
        }
        // Advances by the cell rather than by the child's own size, so a child that keeps its size
        // still takes up its full share.
        pos += childSize * scale + spacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    // Must come first, as CalcAlongAxis reads the child list this collects.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(Axis::Horizontal, false);
}
// Uses the children collected by the horizontal pass. For a row this is the axis across, so the
// tallest child decides.
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(Axis::Vertical, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(Axis::Horizontal, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(Axis::Vertical, false); }

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(Axis::Horizontal, true);
}
// For a column this is the stacking axis, so heights and spacing add up here, while widths take
// the largest child.
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(Axis::Vertical, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(Axis::Horizontal, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(Axis::Vertical, true); }

}  // namespace vistel
