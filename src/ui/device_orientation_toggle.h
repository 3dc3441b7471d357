#pragma once
// Switches objects by the screen orientation: the portrait objects are on exactly while
// it is portrait or portrait upside down, the landscape objects exactly otherwise (an
// orientation the device cannot report counts as landscape). Applied when it first runs
// and whenever the orientation differs from the one last applied. Main thread only.

#include <vector>

#include "platform/core/component.h"
#include "platform/input/screen.h"

namespace vistel {

class Object;

class DeviceOrientationToggle : public Component {
    VISTEL_COMPONENT(DeviceOrientationToggle)
public:
    ScreenOrientation orientation = ScreenOrientation::Unknown;
    std::vector<Ref<Object>> portraitObjects;
    std::vector<Ref<Object>> landscapeObjects;

    void Fields(FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;

private:
    void Apply(ScreenOrientation o);
};

}  // namespace vistel
