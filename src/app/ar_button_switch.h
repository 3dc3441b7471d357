#pragma once
// The AR/3D toggle button: shows trueImage while the 3D view is active and falseImage
// while the AR rig is, and switches between the rigs when clicked. Main thread only.

#include "app/image_switch_button.h"

namespace vistel {

class ARButtonSwitch : public ImageSwitchButton {
    VISTEL_COMPONENT(ARButtonSwitch)
public:
    void OnToggle() override;

protected:
    bool Value() const override;
};

}  // namespace vistel
