#pragma once
// Turns a finger swipe that began on this element into one of four events: up, down,
// right or left, once it has covered LIMIT pixels mostly along one axis. Each pointer
// that goes down on the element allows one swipe at most. Main thread only.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/stored_call.h"

namespace vistel {

class UISwipeButton : public Component, public IPointerDownHandler {
    VISTEL_COMPONENT(UISwipeButton)
public:
    static constexpr float LIMIT = 20;

    Vec2 startPos{0, 0}, endPos{0, 0};
    // Test only when the finger lifts (true), or also while it moves (false).
    bool swipeAfterRelease = false;
    bool available = false;
    // Handlers bound in the scene (declared fields "OnSwipeUp", ...) and in code.
    std::vector<StoredCall> onSwipeUpCalls, onSwipeDownCalls, onSwipeRightCalls, onSwipeLeftCalls;
    Event<> OnSwipeUp, OnSwipeDown, OnSwipeRight, OnSwipeLeft;

    void Fields(FieldVisitor& v) override;
    void OnPointerDown(PointerEventData& e) override;

protected:
    void Update() override;

private:
    void Test();
};

}  // namespace vistel
