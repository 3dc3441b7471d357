/*
 * Stores the on/off state and mirrors it in the check mark: clicks and messages lead to SetIsOn or
 * SetIsOnWithoutNotify, and OnEnable shows a state that Fields wrote directly.
 */
#include "platform/ui/toggle.h"

#include "platform/core/fields.h"
#include "platform/ui/graphic.h"

namespace vistel {

void Toggle::Fields(FieldVisitor& v) {
    Selectable::Fields(v);
    v("isOn", m_isOn);
    v("graphic", graphic);
    v("onValueChanged", onValueChangedCalls);
}

void Toggle::ShowState() {
    if (Graphic* g = graphic.get()) g->tint.a = m_isOn ? 1.0f : 0.0f;
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    m_isOn = on;
    ShowState();
}

void Toggle::SetIsOn(bool on) {
    // A handler that sets the same value again ends here instead of recursing.
    if (m_isOn == on) return;
    SetIsOnWithoutNotify(on);
    // A stored call may destroy this toggle, so its own event is touched only if the reference
    // still holds.
    Ref<Component> self(this);
    StoredCall::InvokeAll(onValueChangedCalls, MessageArg(on));
    if (self) onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    SetIsOn(!m_isOn);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowState();
}

bool Toggle::OnMessage(std::string_view name, const MessageArg& arg) {
    if (name == "SetIsOn") {
        SetIsOn(ArgBool(arg, m_isOn));
        return true;
    }
    if (name == "SetIsOnWithoutNotify") {
        SetIsOnWithoutNotify(ArgBool(arg, m_isOn));
        return true;
    }
    return Selectable::OnMessage(name, arg);
}

}  // namespace vistel
