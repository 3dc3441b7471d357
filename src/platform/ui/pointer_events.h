#pragma once
// Pointer event data and the handler interfaces that UI components implement.
//
// The event system (event_system.h) finds, for each event, the first object from the
// hit object upwards that has an enabled component implementing the event's interface,
// and calls every such component of that object, in component order. An object with no
// handler passes the event to its parent; the event never reaches objects drawn below
// the hit one.

#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace vistel {

class Object;
class Graphic;

struct PointerEventData {
    // Touch finger id, or kMousePointer for the mouse's left button.
    static constexpr int kMousePointer = -1;
    int pointerId = kMousePointer;
    Vec2 position{0, 0};       // screen pixels
    Vec2 delta{0, 0};          // since the last event of this pointer
    Vec2 pressPosition{0, 0};  // where it went down
    Vec2 scrollDelta{0, 0};
    // What is under the pointer now (the hit graphic's object) and what was under it at
    // the press.
    Ref<Object> pointerCurrentRaycast;
    Ref<Object> pointerPressRaycast;
    // The object that took the press (had a down or click handler), the object first
    // hit at the press, the one that gets drag events, the one under the pointer for
    // enter/exit.
    Ref<Object> pointerPress;
    Ref<Object> rawPointerPress;
    Ref<Object> pointerDrag;
    Ref<Object> pointerEnter;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    double clickTime = 0;  // real time of the last click
    bool used = false;
    void Use() { used = true; }
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
// Pointer down and up over the same object, with no drag started by another object.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
// At the press, to the object that would get drag events (it may turn off the threshold).
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};
// The selection moved to / away from this object (event_system.h).
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

}  // namespace vistel
