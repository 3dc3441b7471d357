/*
 * Follows the class-wide HideUI flag; a click flips it only when a VistelControl instance exists.
 */
#include "app/hide_ui_button_switch.h"

#include "app/vistel_control.h"

namespace vistel {

bool HideUIButtonSwitch::Value() const { return VistelControl::HideUI; }

void HideUIButtonSwitch::OnToggle() {
    if (auto* control = VistelControl::Instance()) control->ToggleHideUI();
}

}  // namespace vistel
