#pragma once
// Switches the room-scan hint with its object: enabled, the hint is shown exactly when
// `scanVisibleWhenEnabled` is set; disabled, the other way round. Main thread only.

#include "platform/core/component.h"

namespace vistel {

class ARTrackedElementGroundPlane : public Component {
    VISTEL_COMPONENT(ARTrackedElementGroundPlane)
public:
    bool scanVisibleWhenEnabled = false;
    void Fields(FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace vistel
