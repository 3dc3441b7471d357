/*
 * Arms on a press over the element, follows the touches each frame and fires one direction's
 * handlers once the finger has travelled far enough. The flag available links the steps:
 * OnPointerDown sets it, Test clears it on firing, and Update clears it when no touch is left.
 */
#include "menu/ui_swipe_button.h"

#include <cmath>

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/log/log.h"

namespace vistel {

void UISwipeButton::Fields(FieldVisitor& v) {
    v("swipeAfterRelease", swipeAfterRelease);
    v("OnSwipeUp", onSwipeUpCalls);
    v("OnSwipeDown", onSwipeDownCalls);
    v("OnSwipeRight", onSwipeRightCalls);
    v("OnSwipeLeft", onSwipeLeftCalls);
}

void UISwipeButton::OnPointerDown(PointerEventData&) {
    Log::Info("down{0}", gameObject()->name());
    available = true;
}

void UISwipeButton::Update() {
    for (const Touch& t : Input::touches()) {
        switch (t.phase) {
            case TouchPhase::Began: startPos = endPos = t.position; break;
            case TouchPhase::Moved:
                if (!swipeAfterRelease) {
                    endPos = t.position;
                    Test();
                }
                break;
            case TouchPhase::Ended:
                endPos = t.position;
                Test();
                break;
            default: break;
        }
    }
    // Comes after the loop, so a swipe that ends in this frame is tested while still armed.
    if (available && Input::touchCount() == 0) available = false;
}

void UISwipeButton::Test() {
    if (!available) return;
    const float dy = endPos.y - startPos.y, dx = endPos.x - startPos.x;
    const float ady = std::abs(dy), adx = std::abs(dx);
    // Both comparisons are strict: a move of (10, 30) fires up, while (30, 30) or (0, 20) fires
    // nothing and stays armed.
    if (ady > LIMIT && ady > adx) {
        // Disarmed before the handlers run, so a handler cannot cause a second swipe from the same
        // press.
        available = false;
        if (dy > 0) {
            StoredCall::InvokeAll(onSwipeUpCalls);
            OnSwipeUp.Invoke();
        } else {
            StoredCall::InvokeAll(onSwipeDownCalls);
            OnSwipeDown.Invoke();
        }
    } else if (adx > LIMIT && ady < adx) {
        available = false;
        if (dx > 0) {
            StoredCall::InvokeAll(onSwipeRightCalls);
            OnSwipeRight.Invoke();
        } else {
            StoredCall::InvokeAll(onSwipeLeftCalls);
            OnSwipeLeft.Invoke();
        }
    } else {
        return;
    }
    startPos = endPos;
}

}  // namespace vistel
