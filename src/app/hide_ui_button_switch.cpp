#include "app/hide_ui_button_switch.h"

#include "app/vistel_control.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"

namespace vistel {

void HideUIButtonSwitch::Fields(FieldVisitor& v) {
    v("trueImage", trueImage);
    v("falseImage", falseImage);
}

void HideUIButtonSwitch::Start() {
    if (trueImage) trueImage->SetActive(true);
    if (falseImage) falseImage->SetActive(false);
    // The first frame compares against the images just shown (the interface shown).
    lastValue = false;
}

void HideUIButtonSwitch::Update() {
    if (VistelControl::HideUI == lastValue) return;
    lastValue = VistelControl::HideUI;
    if (trueImage) trueImage->SetActive(!lastValue);
    if (falseImage) falseImage->SetActive(lastValue);
}

void HideUIButtonSwitch::OnToggle() {
    if (auto* control = VistelControl::Instance()) control->ToggleHideUI();
}

bool HideUIButtonSwitch::OnMessage(std::string_view name, const MessageArg&) {
    if (name != "OnToggle") return false;
    OnToggle();
    return true;
}

}  // namespace vistel
