/*
 * Turns anchors, pivot, anchored position and size delta into a local position, and answers
 * questions about the resulting rectangle. Setters store their inputs and call Apply, which tells
 * LayoutRebuilder that a placement changed and then walks down with ApplyTree, handing each child
 * its parent's rectangle. A position written directly takes the opposite way through
 * OnLocalChanged, and m_applying keeps the two from answering each other. Rectangles are not
 * stored: rect() works them out from the parents each time.
 */
#include "platform/ui/rect_transform.h"

#include <cmath>
#include <tuple>

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout_rebuilder.h"
#include "platform/ui/ui_roles.h"

namespace vistel {

void RectTransform::Fields(FieldVisitor& v) {
    const Vec3 localBefore = localPosition();
    const auto before = std::tuple(m_anchorMin, m_anchorMax, m_anchoredPosition, m_sizeDelta, m_pivot);
    Transform::Fields(v);
    v("anchorMin", m_anchorMin);
    v("anchorMax", m_anchorMax);
    v("anchoredPosition", m_anchoredPosition);
    v("sizeDelta", m_sizeDelta);
    v("pivot", m_pivot);
    // A visitor that only reads changes nothing; one that wrote values gets them applied.
    const bool inputsChanged = before != std::tuple(m_anchorMin, m_anchorMax, m_anchoredPosition, m_sizeDelta, m_pivot);
    // If the visitor wrote both the inputs and the position, the inputs win: Apply computes x and
    // y anew and keeps z.
    if (inputsChanged) {
        Apply();
    } else if (localPosition() != localBefore) {
        OnLocalChanged();
    }
}

void RectTransform::SetAnchorMin(Vec2 v) {
    // Besides saving the walk, this keeps the placement version still; raising it for an equal
    // value would make the next changed-only pass lay out every root canvas. The other setters
    // that return early do so for the same reason.
    if (m_anchorMin == v) return;  // already applied
    m_anchorMin = v;
    Apply();
}
void RectTransform::SetAnchorMax(Vec2 v) {
    if (m_anchorMax == v) return;  // already applied
    m_anchorMax = v;
    Apply();
}
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    m_anchorMin = min;
    m_anchorMax = max;
    Apply();
}
void RectTransform::SetPivot(Vec2 v) {
    if (m_pivot == v) return;  // already applied
    m_pivot = v;
    Apply();
}
void RectTransform::SetAnchoredPosition(Vec2 v) {
    if (m_anchoredPosition == v) return;  // already applied
    m_anchoredPosition = v;
    Apply();
}
void RectTransform::SetAnchoredPosition3D(Vec3 v) {
    m_anchoredPosition = {v.x, v.y};
    // Only z is meant to change here. Without the flag, OnLocalChanged would recompute
    // m_anchoredPosition from the old x and y and lose the value just stored.
    m_applying = true;
    Vec3 lp = localPosition();
    SetLocalPosition({lp.x, lp.y, v.z});
    m_applying = false;
    Apply();
}
void RectTransform::SetSizeDelta(Vec2 v) {
    if (m_sizeDelta == v) return;  // already applied
    m_sizeDelta = v;
    Apply();
}
void RectTransform::Set(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta) {
    if (m_anchorMin == anchorMin && m_anchorMax == anchorMax && m_pivot == pivot &&
        m_anchoredPosition == anchoredPosition && m_sizeDelta == sizeDelta)
        return;  // already applied
    m_anchorMin = anchorMin;
    m_anchorMax = anchorMax;
    m_pivot = pivot;
    m_anchoredPosition = anchoredPosition;
    m_sizeDelta = sizeDelta;
    Apply();
}

// With an anchored position of 10, a size delta of 100 and a pivot of 0.5, the offsets are -40 and
// 60 on that axis.
Vec2 RectTransform::offsetMin() const { return m_anchoredPosition - m_sizeDelta * m_pivot; }
Vec2 RectTransform::offsetMax() const { return m_anchoredPosition + m_sizeDelta * (Vec2(1, 1) - m_pivot); }

// Moves one corner and keeps the opposite one. From offsets -40 and 60 with pivot 0.5, setting -60
// gives an offset of -20, a size delta of 120 and a position of 0, so offsetMax stays 60.
void RectTransform::SetOffsetMin(Vec2 v) {
    Vec2 offset = v - offsetMin();
    m_sizeDelta -= offset;
    m_anchoredPosition += offset * (Vec2(1, 1) - m_pivot);
    Apply();
}
void RectTransform::SetOffsetMax(Vec2 v) {
    Vec2 offset = v - offsetMax();
    m_sizeDelta += offset;
    m_anchoredPosition += offset * m_pivot;
    Apply();
}

// Calls the parent's rect(), which asks its own parent in turn, so the cost grows with depth until
// a plain Transform or the root ends the chain.
Rect RectTransform::parentRect() const {
    Transform* p = parent();
    if (auto prt = RectTransform::Of(p)) return prt->rect();
    return {};
}

// For a parent width of 800, anchors 0 and 1, a size delta of -20 and a pivot of 0.5, the width is
// 780 and x is -390.
Rect RectTransform::ComputeRect(const Rect& pr) const {
    Vec2 size = (m_anchorMax - m_anchorMin) * pr.size() + m_sizeDelta;
    return {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::rect() const { return ComputeRect(parentRect()); }

// For a parent rectangle from -400 to 400, anchors 0 and 1 and a pivot of 0.5, the reference is
// -400 + 800 × 0.5 = 0.
Vec2 RectTransform::AnchorReference(const Rect& pr) const {
    Vec2 anchor = m_anchorMin + (m_anchorMax - m_anchorMin) * m_pivot;
    return pr.min() + pr.size() * anchor;
}

void RectTransform::Apply() {
    LayoutRebuilder::PlacementChanged();
    ApplyTree(parentRect());
}

void RectTransform::ApplyTree(const Rect& pr) {
    Vec2 xy = AnchorReference(pr) + m_anchoredPosition;
    Vec3 lp = localPosition();
    // An unchanged position is not written again, but the walk still goes on, since the size may
    // have changed and the children depend on it.
    if (lp.x != xy.x || lp.y != xy.y) {
        m_applying = true;
        SetLocalPosition({xy.x, xy.y, lp.z});
        m_applying = false;
    }
    Object* o = gameObject();
    if (!o) return;
    // Computed once for all children. Those with a plain Transform are passed over: rectangles
    // below them have an empty parent rectangle, so nothing here affects them.
    const Rect own = ComputeRect(pr);
    // Switched-off subtrees are brought up to date when they are switched on again.
    for (auto& ch : o->children())
        if (ch->activeSelf())
            if (auto crt = RectTransform::Of(&ch->transform())) crt->ApplyTree(own);
}

void RectTransform::OnHierarchyActivated() { Apply(); }

void RectTransform::ForceUpdateRectTransforms() { Apply(); }

void RectTransform::OnLocalChanged() {
    if (m_applying) return;
    LayoutRebuilder::PlacementChanged();
    // The position was written directly: keep it and let anchoredPosition follow.
    Vec3 lp = localPosition();
    // The inverse of the sum in ApplyTree. Children need no walk, because their local positions
    // depend on this rectangle's size and pivot, not on where it lies.
    m_anchoredPosition = Vec2(lp.x, lp.y) - AnchorReference(parentRect());
}

void RectTransform::OnTransformParentChanged() { Apply(); }

std::array<Vec3, 4> RectTransform::LocalCorners() const {
    Rect r = rect();
    return {Vec3(r.x, r.y, 0), Vec3(r.x, r.yMax(), 0), Vec3(r.xMax(), r.yMax(), 0), Vec3(r.xMax(), r.y, 0)};
}

std::array<Vec3, 4> RectTransform::WorldCorners() const {
    auto c = LocalCorners();
    Mat4 m = localToWorldMatrix();
    // The fourth component of 1 makes the matrix's translation count.
    for (auto& p : c) p = Vec3(m * Vec4(p, 1));
    return c;
}

Canvas* RectTransform::canvas() const {
    Object* o = gameObject();
    for (; o; o = o->parent())
        if (Canvas* c = FindOn<Canvas>(o)) return c;
    return nullptr;
}

Canvas* RectTransform::rootCanvas() const {
    Canvas* c = canvas();
    return c ? c->rootCanvas() : nullptr;
}

std::array<Vec2, 4> RectTransform::ScreenCorners() const {
    std::array<Vec2, 4> out{};
    Canvas* root = rootCanvas();
    if (!root || !root->IsScreenSpace()) return out;
    auto world = WorldCorners();
    for (size_t i = 0; i < 4; ++i) out[i] = root->WorldToScreen(world[i]);
    return out;
}

Rect RectTransform::ScreenRect() const {
    auto c = ScreenCorners();
    Vec2 lo = c[0], hi = c[0];
    // Rotated corners need not stay in order, so the result is the upright box around all four.
    for (auto& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Rect::MinMax(lo, hi);
}

Rect RectTransform::CanvasRect() const {
    Canvas* root = rootCanvas();
    auto world = WorldCorners();
    if (!root) return rect();
    Vec2 lo{0, 0}, hi{0, 0};
    for (size_t i = 0; i < 4; ++i) {
        Vec2 p = root->WorldToCanvas(world[i]);
        // The first corner replaces the zero start values; otherwise the box would always stretch
        // to include the origin.
        lo = i ? glm::min(lo, p) : p;
        hi = i ? glm::max(hi, p) : p;
    }
    return Rect::MinMax(lo, hi);
}

bool RectTransform::ScreenPointToLocal(Vec2 screen, Vec2& local) const {
    Canvas* root = rootCanvas();
    if (!root || !root->IsScreenSpace()) return false;
    Vec3 origin, dir;
    root->ScreenRay(screen, origin, dir);
    Vec3 normal = TransformDirection(kForward);
    Vec3 at = position();
    float denom = glm::dot(normal, dir);
    // A ray parallel to the plane has no single hit point, and dividing by a value this small
    // would give a useless distance.
    if (std::fabs(denom) < 1e-8f) return false;
    float t = glm::dot(at - origin, normal) / denom;
    Vec3 hit = origin + dir * t;
    Vec3 l = InverseTransformPoint(hit);
    local = {l.x, l.y};
    return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    Vec2 local;
    // local is read only after the conversion has succeeded; on failure it has no value.
    return ScreenPointToLocal(screen, local) && rect().Contains(local);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Rect pr = parentRect();
    const int i = int(axis);
    // Solves the size formula for sizeDelta. With a parent width of 800, anchors 0 and 1 and a
    // wanted size of 300, it becomes -500. Stretched anchors stay, so the size still follows later
    // changes of the parent.
    m_sizeDelta[i] = size - pr.size()[i] * (m_anchorMax[i] - m_anchorMin[i]);
    Apply();
}

// Only the axis of the given edge changes. Both anchors go to that edge, which leaves the size
// independent of the parent. For the right edge with inset 10, size 100 and pivot 0.5, the
// position is -10 - 50 = -60, and the element's right side ends 10 inside the parent.
void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool end = edge == Edge::Top || edge == Edge::Right;
    const float anchor = end ? 1.0f : 0.0f;
    m_anchorMin[i] = anchor;
    m_anchorMax[i] = anchor;
    m_sizeDelta[i] = size;
    m_anchoredPosition[i] = end ? -inset - size * (1 - m_pivot[i]) : inset + size * m_pivot[i];
    Apply();
}

}  // namespace vistel
