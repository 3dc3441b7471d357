#pragma once
// The clean-view toggle button: shows trueImage while the interface is shown and
// falseImage while it is hidden, and flips the clean view when clicked. Main thread only.

#include "app/image_switch_button.h"

namespace vistel {

class HideUIButtonSwitch : public ImageSwitchButton {
    VISTEL_COMPONENT(HideUIButtonSwitch)
public:
    void OnToggle() override;

protected:
    bool Value() const override;
};

}  // namespace vistel
