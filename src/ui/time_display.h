#pragma once
// Clock labels: TimeDisplay shows the local time as "09:05:07" and DateDisplay the
// local date in the device's long form, both brought up to date every frame. Main
// thread only.

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class Text;

class TimeDisplay : public Component {
    VISTEL_COMPONENT(TimeDisplay)
public:
    Ref<Text> display;

    void Fields(FieldVisitor& v) override;

protected:
    void Update() override;
};

class DateDisplay : public Component {
    VISTEL_COMPONENT(DateDisplay)
public:
    Ref<Text> display;

    void Fields(FieldVisitor& v) override;

protected:
    void Update() override;
};

}  // namespace vistel
