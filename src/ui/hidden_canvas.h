#pragma once
// Shows a canvas group as far as a HiddenObjectAngle says: its alpha is the value,
// and it accepts input whenever the value is above 0.

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class CanvasGroup;
class HiddenObjectAngle;

class HiddenCanvas : public Component {
    VISTEL_COMPONENT(HiddenCanvas)
public:
    void Fields(FieldVisitor& v) override;

    Ref<HiddenObjectAngle> m_hidden;
    Ref<CanvasGroup> m_group;

protected:
    void Update() override;
};

}  // namespace vistel
