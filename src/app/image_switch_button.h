#pragma once
// A toggle button drawn as two images that follows an on/off state of the application:
// trueImage shows while the state is off, falseImage while it is on. The state is looked at
// every frame; a click (the stored call "OnToggle") goes to OnToggle. Main thread only.

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class Object;

class ImageSwitchButton : public Component {
public:
    Ref<Object> trueImage;
    Ref<Object> falseImage;
    bool lastValue = false;

    void Fields(FieldVisitor& v) override;
    virtual void OnToggle() = 0;

protected:
    // The state the images follow.
    virtual bool Value() const = 0;

    void Start() override;
    void Update() override;
    // OnToggle (stored call).
    bool OnMessage(std::string_view name, const MessageArg& arg) override;
};

}  // namespace vistel
