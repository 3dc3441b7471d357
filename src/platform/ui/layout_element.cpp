/*
 * Answers how large an object wants to be by combining what its enabled ILayoutElement components
 * report. Each size is settled on its own: negative values drop out, the highest priority wins,
 * and the larger value wins a tie. GetSizes settles all three sizes in one walk over the
 * components, while the single-size queries go through Property.
 */
#include "platform/ui/layout_element.h"

#include <algorithm>

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_roles.h"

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

// Returns `fallback` when there is no object or no component has an opinion. For preferredWidth, a
// LayoutElement at priority 1 reporting 50 beats an element at priority 0 reporting 200, so the
// result is 50; if the LayoutElement reports −1, the result is 200.
float Property(const RectTransform* rect, Getter get, float fallback) {
    if (!rect || !rect->gameObject()) return fallback;
    float best = fallback;
    int bestPriority = INT32_MIN;
    const auto& comps = rect->gameObject()->components();
    for (size_t i = 1; i < comps.size(); ++i) {  // [0] is the transform
        const Component* c = comps[i].get();
        ILayoutElement* e = RolesOf(c).element;
        if (!e || !c->enabled()) continue;
        float v = (e->*get)();
        // Skipped before the priority is looked at, so a high-priority component without an
        // opinion does not hide a lower one that has a value.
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

LayoutSizes LayoutUtility::GetSizes(const RectTransform* rect, Axis axis) {
    LayoutSizes out;
    if (!rect || !rect->gameObject()) return out;
    const bool h = axis == Axis::Horizontal;
    // Running winner for one size. Three separate ones are kept because the minimum may come from
    // one component and the preferred size from another.
    struct Best {
        float value = 0;
        int priority = INT32_MIN;
        void Offer(float v, int p) {
            if (v < 0) return;
            if (p > priority) {
                priority = p;
                value = v;
            } else if (p == priority && v > value) {
                value = v;
            }
        }
    } mn, pref, flex;
    const auto& comps = rect->gameObject()->components();
    for (size_t i = 1; i < comps.size(); ++i) {  // [0] is the transform
        const Component* c = comps[i].get();
        ILayoutElement* e = RolesOf(c).element;
        if (!e || !c->enabled()) continue;
        const int p = e->layoutPriority();
        mn.Offer(h ? e->minWidth() : e->minHeight(), p);
        pref.Offer(h ? e->preferredWidth() : e->preferredHeight(), p);
        flex.Offer(h ? e->flexibleWidth() : e->flexibleHeight(), p);
    }
    out.min = mn.value;
    // The two can come from different components, so the preferred size may have come out smaller:
    // minimum 80 with preferred 50 gives 80.
    out.preferred = std::max(mn.value, pref.value);
    out.flexible = flex.value;
    return out;
}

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

// A missing rectangle or object counts as ignored, so callers can skip it without a check of their
// own.
bool LayoutUtility::IgnoresLayout(const RectTransform* rect) {
    if (!rect || !rect->gameObject()) return true;
    for (auto& c : rect->gameObject()->components())
        if (LayoutElement* e = ComponentIs<LayoutElement>(c.get()); e && e->enabled() && e->ignoreLayout) return true;
    return false;
}

}  // namespace vistel
