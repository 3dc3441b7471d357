#pragma once
// The AR/3D toggle button: shows trueImage while the 3D view is active and falseImage
// while the AR rig is, and switches between the rigs when clicked. Main thread only.

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class Object;

class ARButtonSwitch : public Component {
    VISTEL_COMPONENT(ARButtonSwitch)
public:
    Ref<Object> trueImage;
    Ref<Object> falseImage;
    bool lastValue = false;

    void Fields(FieldVisitor& v) override;
    void OnToggle();

protected:
    void Start() override;
    void Update() override;
    // OnToggle (stored call).
    bool OnMessage(std::string_view name, const MessageArg& arg) override;
};

}  // namespace vistel
