#pragma once
// Makes buttons clickable only while a HiddenObjectAngle's value is above 0, writing
// their interactable flags only when that changes.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class Button;
class HiddenObjectAngle;

class HiddenButtonInteractive : public Component {
    VISTEL_COMPONENT(HiddenButtonInteractive)
public:
    void Fields(FieldVisitor& v) override;

    Ref<HiddenObjectAngle> m_hidden;
    std::vector<Ref<Button>> m_buttons;
    bool m_show = true;

protected:
    void Start() override;
    void Update() override;

private:
    bool Visible() const;
    void Apply();
};

}  // namespace vistel
