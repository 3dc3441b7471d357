/*
 * Polls the derived class's Value every frame and swaps the two images only when it differs from
 * lastValue. A click only calls OnToggle; the images follow in an Update that sees the changed
 * state. Either image may be unset.
 */
#include "app/image_switch_button.h"

#include "platform/core/fields.h"
#include "platform/core/object.h"

namespace vistel {

void ImageSwitchButton::Fields(FieldVisitor& v) {
    v("trueImage", trueImage);
    v("falseImage", falseImage);
}

void ImageSwitchButton::Start() {
    if (trueImage) trueImage->SetActive(true);
    if (falseImage) falseImage->SetActive(false);
    // The first frame compares against the images just shown (the state off).
    lastValue = false;
}

void ImageSwitchButton::Update() {
    if (Value() == lastValue) return;
    lastValue = Value();
    if (trueImage) trueImage->SetActive(!lastValue);
    if (falseImage) falseImage->SetActive(lastValue);
}

bool ImageSwitchButton::OnMessage(std::string_view name, const MessageArg&) {
    if (name != "OnToggle") return false;
    OnToggle();
    return true;
}

}  // namespace vistel
