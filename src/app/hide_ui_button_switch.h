#pragma once
// The clean-view toggle button: shows trueImage while the interface is shown and
// falseImage while it is hidden, and flips the clean view when clicked. Main thread only.

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class Object;

class HideUIButtonSwitch : public Component {
    VISTEL_COMPONENT(HideUIButtonSwitch)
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
