#pragma once
// An on/off switch. Main thread only.
//
// A click flips it when it is interactable (selectable.h). SetIsOn changes the state
// and, when it changed, tells the stored calls (with the new state as their dynamic
// argument) and then the onValueChanged handlers; SetIsOnWithoutNotify changes it
// silently. The check mark `graphic` shows the state through its tint alpha (1 on,
// 0 off).

#include <vector>

#include "platform/core/event.h"
#include "platform/ui/selectable.h"
#include "platform/ui/stored_call.h"

namespace vistel {

class Graphic;

class Toggle : public Selectable, public IPointerClickHandler {
    VISTEL_COMPONENT(Toggle)
public:
    Ref<Graphic> graphic;
    Event<bool> onValueChanged;
    std::vector<StoredCall> onValueChangedCalls;  // declared field "onValueChanged"

    void Fields(FieldVisitor& v) override;

    bool isOn() const { return m_isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void OnPointerClick(PointerEventData& e) override;

protected:
    void OnEnable() override;
    // SetIsOn, SetIsOnWithoutNotify (bool).
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

private:
    void ShowState();
    bool m_isOn = true;
};

}  // namespace vistel
