/*
 * Connects the base class's polled state and click to VistelControl; without an instance, a click
 * does nothing.
 */
#include "app/ar_button_switch.h"

#include "app/vistel_control.h"

namespace vistel {

bool ARButtonSwitch::Value() const { return VistelControl::IsCameraInstanceAR(); }

void ARButtonSwitch::OnToggle() {
    if (auto* control = VistelControl::Instance()) control->ToggleUseAR();
}

}  // namespace vistel
