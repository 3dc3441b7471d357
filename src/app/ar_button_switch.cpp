#include "app/ar_button_switch.h"

#include "app/vistel_control.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"

namespace vistel {

void ARButtonSwitch::Fields(FieldVisitor& v) {
    v("trueImage", trueImage);
    v("falseImage", falseImage);
}

void ARButtonSwitch::Start() {
    if (trueImage) trueImage->SetActive(true);
    if (falseImage) falseImage->SetActive(false);
}

void ARButtonSwitch::Update() {
    if (VistelControl::IsCameraInstanceAR() == lastValue) return;
    lastValue = VistelControl::IsCameraInstanceAR();
    if (trueImage) trueImage->SetActive(!lastValue);
    if (falseImage) falseImage->SetActive(lastValue);
}

void ARButtonSwitch::OnToggle() {
    if (auto* control = VistelControl::Instance()) control->ToggleUseAR();
}

bool ARButtonSwitch::OnMessage(std::string_view name, const MessageArg&) {
    if (name != "OnToggle") return false;
    OnToggle();
    return true;
}

}  // namespace vistel
