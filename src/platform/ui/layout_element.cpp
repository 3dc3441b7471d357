#include "platform/ui/layout_element.h"

#include <algorithm>

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"

namespace vistel {

void LayoutElement::Fields(FieldVisitor& v) {
    v("ignoreLayout", ignoreLayout);
    v("minWidth", m_minWidth);
    v("minHeight", m_minHeight);
    v("preferredWidth", m_preferredWidth);
    v("preferredHeight", m_preferredHeight);
    v("flexibleWidth", m_flexibleWidth);
    v("flexibleHeight", m_flexibleHeight);
    v("layoutPriority", m_layoutPriority);
}

namespace {

using Getter = float (ILayoutElement::*)() const;

float Property(const RectTransform* rect, Getter get, float fallback) {
    if (!rect || !rect->gameObject()) return fallback;
    float best = fallback;
    int bestPriority = INT32_MIN;
    for (auto& c : rect->gameObject()->components()) {
        auto* e = dynamic_cast<ILayoutElement*>(c.get());
        if (!e || !c->enabled()) continue;
        if (!c->IsBehaviour()) continue;
        float v = (e->*get)();
        if (v < 0) continue;
        int p = e->layoutPriority();
        if (p > bestPriority) {
            bestPriority = p;
            best = v;
        } else if (p == bestPriority && v > best) {
            best = v;
        }
    }
    return best;
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform* rect, Axis axis) {
    return Property(rect, axis == Axis::Horizontal ? &ILayoutElement::minWidth : &ILayoutElement::minHeight, 0);
}

float LayoutUtility::GetPreferredSize(const RectTransform* rect, Axis axis) {
    if (axis == Axis::Horizontal)
        return std::max(Property(rect, &ILayoutElement::minWidth, 0), Property(rect, &ILayoutElement::preferredWidth, 0));
    return std::max(Property(rect, &ILayoutElement::minHeight, 0), Property(rect, &ILayoutElement::preferredHeight, 0));
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, Axis axis) {
    return Property(rect, axis == Axis::Horizontal ? &ILayoutElement::flexibleWidth : &ILayoutElement::flexibleHeight, 0);
}

bool LayoutUtility::IgnoresLayout(const RectTransform* rect) {
    if (!rect || !rect->gameObject()) return true;
    for (LayoutElement* e : rect->gameObject()->GetComponents<LayoutElement>())
        if (e->enabled() && e->ignoreLayout) return true;
    return false;
}

}  // namespace vistel
