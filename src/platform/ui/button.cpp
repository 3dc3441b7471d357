#include "platform/ui/button.h"

#include "platform/core/fields.h"

namespace vistel {

void Button::Fields(FieldVisitor& v) {
    Selectable::Fields(v);
    v("onClick", onClickCalls);
}

bool Button::Press() {
    if (!IsInteractable()) return false;
    Ref<Component> self(this);
    StoredCall::InvokeAll(onClickCalls);
    if (self) onClick.Invoke();
    return true;
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

bool Button::OnMessage(std::string_view name, const MessageArg& arg) {
    if (name == "Press") {
        Press();
        return true;
    }
    return Selectable::OnMessage(name, arg);
}

}  // namespace vistel
