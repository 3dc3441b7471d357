/*
 * Scrolls by changing the content's anchoredPosition, while view and content are measured as boxes
 * in the viewport's local space. Drag and wheel input propose a position, CalculateOffset tells
 * how far that would pull the content's edge inside the view, and the movement type decides how
 * much of this is corrected. LateUpdate then does what needs time: springing back, gliding, and
 * measuring the drag's velocity for the glide that follows. Moves end in ReportIfMoved, which
 * compares the normalized position with the last one reported.
 */
#include "platform/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"

namespace vistel {

void ScrollRect::Fields(FieldVisitor& v) {
    v("content", content);
    v("viewport", viewport);
    v("horizontal", horizontal);
    v("vertical", vertical);
    v("movementType", movementType);
    v("elasticity", elasticity);
    v("inertia", inertia);
    v("decelerationRate", decelerationRate);
    v("scrollSensitivity", scrollSensitivity);
}

bool ScrollRect::OnMessage(std::string_view name, const MessageArg& arg) {
    const float v = float(ArgNumber(arg, 0));
    if (name == "SetNormalizedPosition") SetNormalizedPosition({v, v});
    else if (name == "SetHorizontalNormalizedPosition") SetHorizontalNormalizedPosition(v);
    else if (name == "SetVerticalNormalizedPosition") SetVerticalNormalizedPosition(v);
    else return false;
    return true;
}

RectTransform* ScrollRect::viewRect() const {
    // An assigned viewport wins over the object's own rectangle. The result can be null, which the
    // callers test for.
    if (RectTransform* v = viewport.get()) return v;
    return RectTransform::Of(transform());
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    RectTransform* v = viewRect();
    if (!v) return {};
    Rect r = v->rect();
    return {r.min(), r.max()};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    RectTransform* c = content.get();
    RectTransform* v = viewRect();
    if (!c || !v) return {};
    auto corners = c->WorldCorners();
    Vec2 lo{0, 0}, hi{0, 0};
    for (size_t i = 0; i < 4; ++i) {
        Vec3 p = v->InverseTransformPoint(corners[i]);
        Vec2 q{p.x, p.y};
        // The first corner starts the box, so the origin is not drawn into it. Taking all four
        // corners keeps the box right for a rotated content.
        lo = i ? glm::min(lo, q) : q;
        hi = i ? glm::max(hi, q) : q;
    }
    // A content smaller than the view behaves as if it were as large, around its pivot.
    const Bounds view = ViewBounds();
    Vec2 size = hi - lo, center = (lo + hi) * 0.5f;
    const Vec2 excess = view.size() - size;
    const Vec2 pivot = c->pivot();
    for (int a = 0; a < 2; ++a) {
        if (excess[a] > 0) {
            // Shifting the centre keeps the pivot's share of the box in place. With a view 200
            // wide and a content from 0 to 100 with pivot 0, excess is 100, the centre moves from
            // 50 to 100 and the box becomes 0 to 200.
            center[a] -= excess[a] * (pivot[a] - 0.5f);
            size[a] = view.size()[a];
        }
    }
    return {center - size * 0.5f, center + size * 0.5f};
}

float ScrollRect::NormalizedOn(int a) const {
    const Bounds view = ViewBounds(), cont = ContentBounds();
    const float hidden = cont.size()[a] - view.size()[a];
    // With nothing to scroll the ratio has no meaning and would divide by zero or nearly so; the
    // answer is then one end or the other.
    if (hidden <= 0 || std::fabs(hidden) < 1e-4f) return view.min[a] > cont.min[a] ? 1.0f : 0.0f;
    // A view from 0 to 100 over a content from -50 to 250 hides 200, which gives 50 / 200 = 0.25.
    return (view.min[a] - cont.min[a]) / hidden;
}

void ScrollRect::SetNormalizedOn(int a, float value) {
    RectTransform* c = content.get();
    if (!c) return;
    const Bounds view = ViewBounds(), cont = ContentBounds();
    const float hidden = cont.size()[a] - view.size()[a];
    // Inverts NormalizedOn: with view.min 0, hidden 200 and value 0.25 the content's lower edge
    // belongs at -50. value is not limited to 0…1, so a larger or smaller one puts the content
    // past an edge.
    const float contentMin = view.min[a] - value * hidden;
    Vec2 ap = c->anchoredPosition();
    // The shift is measured in the viewport's space and added unconverted, so both spaces must
    // share scale and axes.
    const float target = ap[a] + contentMin - cont.min[a];
    if (std::fabs(ap[a] - target) > 0.01f) {
        ap[a] = target;
        c->SetAnchoredPosition(ap);
        m_velocity[a] = 0;
    }
    ReportIfMoved();
}

Vec2 ScrollRect::normalizedPosition() const { return {NormalizedOn(0), NormalizedOn(1)}; }
void ScrollRect::SetNormalizedPosition(Vec2 v) {
    // Each axis reports on its own, so changing both can raise onValueChanged twice, first with
    // the new x and the old y.
    SetNormalizedOn(0, v.x);
    SetNormalizedOn(1, v.y);
}
float ScrollRect::horizontalNormalizedPosition() const { return NormalizedOn(0); }
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalizedOn(0, v); }
float ScrollRect::verticalNormalizedPosition() const { return NormalizedOn(1); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalizedOn(1, v); }

Rect ScrollRect::ClipRect() const {
    RectTransform* v = viewRect();
    return v ? v->ScreenRect() : Rect{};
}

Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset{0, 0};
    if (movementType == MovementType::Unrestricted) return offset;
    const Bounds view = ViewBounds();
    Bounds cont = ContentBounds();
    if (horizontal) {
        cont.min.x += delta.x;
        cont.max.x += delta.x;
        // A negative minOffset is a gap at the lower edge, a positive maxOffset one at the upper.
        // View 0 to 100 and content 0 to 300 moved by +20 give minOffset -20, which undoes the
        // move. ContentBounds makes the content at least as large as the view, so apart from
        // rounding just one gap can be open.
        const float maxOffset = view.max.x - cont.max.x, minOffset = view.min.x - cont.min.x;
        if (minOffset < -0.001f) offset.x = minOffset;
        else if (maxOffset > 0.001f) offset.x = maxOffset;
    }
    if (vertical) {
        cont.min.y += delta.y;
        cont.max.y += delta.y;
        const float maxOffset = view.max.y - cont.max.y, minOffset = view.min.y - cont.min.y;
        if (maxOffset > 0.001f) offset.y = maxOffset;
        else if (minOffset < -0.001f) offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vec2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    Vec2 ap = c->anchoredPosition();
    // A locked axis keeps its present position whatever the caller computed for it.
    if (!horizontal) p.x = ap.x;
    if (!vertical) p.y = ap.y;
    if (p != ap) c->SetAnchoredPosition(p);
    ReportIfMoved();
}

void ScrollRect::ReportIfMoved() {
    if (!content) return;
    const Vec2 n = normalizedPosition();
    if (n == m_reported) return;
    // Stored before the call, so a listener that sets the same position again finds nothing new
    // and the calls do not recurse.
    m_reported = n;
    onValueChanged.Invoke(n);
}

void ScrollRect::OnEnable() {
    m_dragging = false;
    m_velocity = {0, 0};
    // Movement made while disabled must not count as drag speed in the next LateUpdate.
    if (RectTransform* c = content.get()) m_prevPosition = c->anchoredPosition();
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { m_velocity = {0, 0}; }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* v = viewRect();
    RectTransform* c = content.get();
    if (!v || !c || !isActiveAndEnabled()) return;
    // From where the finger went down: the distance before the drag threshold counts too.
    Vec2 local;
    if (!v->ScreenPointToLocal(e.pressPosition, local)) return;
    m_pointerStart = local;
    m_contentStart = c->anchoredPosition();
    // Set last: when a step above gives up, no drag begins here and OnDrag has no stale start
    // points to work from.
    m_dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* v = viewRect();
    RectTransform* c = content.get();
    if (!m_dragging || !v || !c) return;
    Vec2 local;
    if (!v->ScreenPointToLocal(e.position, local)) return;
    // Measured from the start of the drag rather than the last event, so corrections at an edge do
    // not add up and the content meets the pointer again on the way back.
    Vec2 position = m_contentStart + (local - m_pointerStart);
    const Vec2 offset = CalculateOffset(position - c->anchoredPosition());
    if (movementType == MovementType::Clamped) {
        position += offset;
    } else if (movementType == MovementType::Elastic) {
        // Past the edge the content follows at a falling rate, as a rubber band would.
        const Bounds view = ViewBounds();
        for (int a = 0; a < 2; ++a) {
            if (offset[a] == 0 || view.size()[a] <= 0) continue;
            const float over = -offset[a];
            // The result grows with the overshoot but stays below the view's size: 100 past the
            // edge of a view 100 long gives (1 - 1 / 1.55) * 100, about 35.
            const float rubber = (1 - 1 / (std::fabs(over) * 0.55f / view.size()[a] + 1)) * view.size()[a] *
                                 (over < 0 ? -1.0f : 1.0f);
            position[a] = position[a] + offset[a] + rubber;
        }
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) { m_dragging = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
    RectTransform* c = content.get();
    if (!c || !isActiveAndEnabled()) return;
    Vec2 delta = e.scrollDelta;
    delta.y *= -1;  // the wheel turned away from the user shows what is above
    if (vertical && !horizontal) {
        // With one axis free, the stronger wheel direction drives it, so a sideways wheel also
        // scrolls a vertical list.
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vec2 position = c->anchoredPosition() + delta * scrollSensitivity;
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
    SetContentAnchoredPosition(position);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    const float dt = Time::unscaledDeltaTime();
    const Vec2 offset = CalculateOffset({0, 0});
    if (!m_dragging && dt > 0 && (offset != Vec2(0, 0) || m_velocity != Vec2(0, 0))) {
        Vec2 position = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            if (movementType == MovementType::Elastic && offset[a] != 0) {
                // Each frame closes a share of the remaining gap: 0.016 s at elasticity 0.1 moves
                // 16% of it. The limit of 1 prevents overshooting in a long frame, and the last
                // hundredth is closed at once so that the spring comes to rest.
                const float k = elasticity > 0 ? std::min(1.0f, dt / elasticity) : 1.0f;
                position[a] += offset[a] * k;
                if (std::fabs(offset[a] * (1 - k)) < 0.01f) position[a] += offset[a] * (1 - k);
                m_velocity[a] = 0;
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of frame rate: 0.135
                // leaves 13.5% of the speed after one second, however many frames that took.
                m_velocity[a] *= std::pow(decelerationRate, dt);
                if (std::fabs(m_velocity[a]) < 1) m_velocity[a] = 0;
                position[a] += m_velocity[a] * dt;
            } else {
                m_velocity[a] = 0;
            }
        }
        if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
        SetContentAnchoredPosition(position);
    }
    if (m_dragging && inertia && dt > 0) {
        const Vec2 fresh = (c->anchoredPosition() - m_prevPosition) / dt;
        // Blending smooths uneven pointer events: at 0.016 s the new speed counts 16%, from 0.1 s
        // on it replaces the old one.
        m_velocity = m_velocity + (fresh - m_velocity) * std::min(1.0f, dt * 10);
    }
    // Updated after the velocity is taken, and also outside drags, so a drag's first frame
    // measures just its own movement.
    m_prevPosition = c->anchoredPosition();
}

}  // namespace vistel
