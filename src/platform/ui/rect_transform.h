#pragma once
// The placement of a UI element: a rectangle anchored inside its parent's rectangle.
// Main thread only.
//
// Inputs (declared fields):
//   anchorMin, anchorMax  fractions of the parent rectangle (0,0 = its lower left,
//                         1,1 = its upper right); equal values anchor to a point,
//                         different values stretch with the parent
//   pivot                 the point of this rectangle (fractions of its size) that is
//                         placed, scaled and rotated about
//   anchoredPosition      the pivot's offset from the anchor reference point
//   sizeDelta             the size beyond the anchors' span
// Results:
//   size   = (anchorMax − anchorMin) × parentSize + sizeDelta
//   rect() = (−pivot × size, size): this element's rectangle in its own local space
//   localPosition.xy = parentRect.min + parentSize × lerp(anchorMin, anchorMax, pivot)
//                      + anchoredPosition        (localPosition.z is kept as set)
// The parent rectangle is that of the parent's RectTransform; under a plain Transform
// (or at the root) it is the empty rectangle at the parent's origin.
//
// anchoredPosition is what is kept: when the parent's rectangle changes, or the
// element moves to another parent without keeping its world placement, its local
// position follows its anchors. Writing the local (or world) position directly sets
// anchoredPosition to match. Every setter brings this element and the elements below
// it up to date at once, so the computed values are always current; the UI layout pass
// (UiSystem, Render phase) and Canvas::ForceUpdateCanvases also re-apply every
// rectangle under every canvas, which covers values written straight into fields
// (scene documents, Instantiate). Elements that are switched off (and everything below
// them) are left out of these walks and brought up to date when they are switched on
// again: a canvas keeps many of them (the menu's off-screen columns), and nothing reads
// the placement of an element that is off.
//
// Coordinates: for a screen-space canvas (Canvas) that is a scene root, world
// coordinates of UI elements are screen pixels (origin lower left). ScreenCorners and
// ScreenRect give screen pixels for any element under a screen-space canvas;
// CanvasRect gives the root canvas's own units ("canvas pixels" = reference pixels
// before the canvas scale) with the origin at the canvas's lower-left corner.

#include <array>

#include "platform/core/transform.h"
#include "platform/ui/ui_types.h"

namespace vistel {

class Canvas;

class RectTransform final : public Transform {
    VISTEL_COMPONENT(RectTransform)
public:
    enum class Edge { Left, Right, Top, Bottom };

    void Fields(FieldVisitor& v) override;

    // The transform as a RectTransform, or none when it is a plain one (no type test).
    static RectTransform* Of(Transform* t) {
        return t && t->TypeName() == kTypeName ? static_cast<RectTransform*>(t) : nullptr;
    }
    static const RectTransform* Of(const Transform* t) {
        return t && t->TypeName() == kTypeName ? static_cast<const RectTransform*>(t) : nullptr;
    }

    Vec2 anchorMin() const { return m_anchorMin; }
    void SetAnchorMin(Vec2 v);
    Vec2 anchorMax() const { return m_anchorMax; }
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    Vec2 pivot() const { return m_pivot; }
    void SetPivot(Vec2 v);
    Vec2 anchoredPosition() const { return m_anchoredPosition; }
    void SetAnchoredPosition(Vec2 v);
    Vec3 anchoredPosition3D() const { return {m_anchoredPosition, localPosition().z}; }
    void SetAnchoredPosition3D(Vec3 v);
    Vec2 sizeDelta() const { return m_sizeDelta; }
    void SetSizeDelta(Vec2 v);
    // The lower-left and upper-right corners relative to the anchors.
    Vec2 offsetMin() const;
    void SetOffsetMin(Vec2 v);
    Vec2 offsetMax() const;
    void SetOffsetMax(Vec2 v);
    // Several inputs at once, applied once.
    void Set(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta);

    // This element's rectangle in its local space (see above).
    Rect rect() const;
    // The parent's rectangle in the parent's local space (empty when it has none).
    Rect parentRect() const;
    // This element's rectangle for a given parent rectangle (walks that pass the
    // parent's rectangle down instead of asking each element to look upwards).
    Rect RectIn(const Rect& parentRect) const { return ComputeRect(parentRect); }
    // Corners in the order lower left, upper left, upper right, lower right.
    std::array<Vec3, 4> LocalCorners() const;
    std::array<Vec3, 4> WorldCorners() const;
    // Screen pixels; empty (all zero) when the element is under no screen-space canvas.
    std::array<Vec2, 4> ScreenCorners() const;
    Rect ScreenRect() const;
    // In the root canvas's units, origin at its lower-left corner; the element's own
    // rectangle when it is under no canvas.
    Rect CanvasRect() const;
    // Screen pixels to this element's local space (ray against its plane); false when
    // under no screen-space canvas or the plane is edge-on.
    bool ScreenPointToLocal(Vec2 screen, Vec2& local) const;
    bool ContainsScreenPoint(Vec2 screen) const;

    // The nearest Canvas on this object or above it, and the outermost one.
    Canvas* canvas() const;
    Canvas* rootCanvas() const;

    // Sets the size along an axis keeping the anchors (sizeDelta absorbs the change).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors this element to one edge of its parent, `inset` from it, with `size`.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Re-applies this element and everything below it.
    void ForceUpdateRectTransforms();

protected:
    void OnLocalChanged() override;
    void OnHierarchyActivated() override;
    void OnTransformParentChanged() override;

private:
    friend class Canvas;
    void ApplyTree(const Rect& parentRect);
    void Apply();
    Rect ComputeRect(const Rect& parentRect) const;
    Vec2 AnchorReference(const Rect& parentRect) const;

    Vec2 m_anchorMin{0.5f, 0.5f};
    Vec2 m_anchorMax{0.5f, 0.5f};
    Vec2 m_anchoredPosition{0, 0};
    Vec2 m_sizeDelta{100, 100};
    Vec2 m_pivot{0.5f, 0.5f};
    bool m_applying = false;
};

}  // namespace vistel
