#pragma once
// A scroll view: a content rectangle moved inside a viewport by drags and the mouse
// wheel. Main thread only.
//
// Positions are in the viewport's local space: the view bounds are the viewport's
// rectangle (the scroll view's own when no viewport is set), the content bounds the
// box around the content's corners, grown to the view's size where it is smaller.
// normalizedPosition is (0, 0) with the content's lower-left corner at the view's
// lower-left corner and (1, 1) with the upper-right corners together:
//   horizontal = (view.min.x − content.min.x) ÷ (content.width − view.width)
// (and vertically alike; a content no larger than the view reads 0, or 1 when it
// sticks out below/left). Setting it moves content.anchoredPosition and stops inertia.
// Dragging moves the content with the pointer; Clamped and Elastic keep it inside the
// bounds (Elastic springs back over `elasticity` seconds after the drag, Clamped never
// leaves them); after a drag with inertia it glides on, slowed by decelerationRate per
// second. onValueChanged reports the normalized position whenever the content moved.
// Descendants of the viewport are clipped to it (UiSystem::DrawList, event hits).

#include "platform/core/event.h"
#include "platform/core/component.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_types.h"

namespace vistel {

class RectTransform;

class ScrollRect final : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
    VISTEL_COMPONENT(ScrollRect)
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1;
    Event<Vec2> onValueChanged;

    void Fields(FieldVisitor& v) override;

    RectTransform* viewRect() const;
    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 v);
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v);
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);
    Vec2 velocity() const { return m_velocity; }
    void StopMovement() { m_velocity = {0, 0}; }
    // The viewport in screen pixels, the rectangle a renderer clips the content to.
    Rect ClipRect() const;

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

protected:
    void OnEnable() override;
    void LateUpdate() override;
    // SetNormalizedPosition / SetHorizontalNormalizedPosition / SetVerticalNormalizedPosition (number; the
    // first sets both axes).
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

private:
    struct Bounds {
        Vec2 min, max;
        Vec2 size() const { return max - min; }
    };
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    float NormalizedOn(int axis) const;
    void SetNormalizedOn(int axis, float v);
    Vec2 CalculateOffset(Vec2 delta) const;
    void SetContentAnchoredPosition(Vec2 p);
    void ReportIfMoved();

    bool m_dragging = false;
    Vec2 m_pointerStart{0, 0};
    Vec2 m_contentStart{0, 0};
    Vec2 m_velocity{0, 0};
    Vec2 m_prevPosition{0, 0};
    Vec2 m_reported{-1, -1};
};

}  // namespace vistel
