/*
 * Funnels pointer clicks and the "Press" message into Press, which alone decides whether the
 * button's calls run.
 */
#include "platform/ui/button.h"

#include "platform/core/fields.h"
#include "platform/core/object.h"

namespace vistel {

void Button::Fields(FieldVisitor& v) {
    Selectable::Fields(v);
    v("onClick", onClickCalls);
}

bool Button::Press() {
    if (!IsInteractable()) return false;
    // A stored call may destroy this button; `self` tells whether the member onClick can still be
    // touched.
    Ref<Component> self(this);
    StoredCall::InvokeAll(onClickCalls);
    if (self) onClick.Invoke();
    return true;
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

bool Button::OnMessage(std::string_view name, const MessageArg& arg) {
    if (name == "Press") {
        Press();
        // True means the message is known, even if the button was not interactable.
        return true;
    }
    return Selectable::OnMessage(name, arg);
}

Button* Button::FindCalling(std::string_view method, std::optional<bool> boolArg) {
    Button* found = nullptr;
    ForEachObject([&](Object& o) {
        // The walk over the objects is not cut short; once a button is found, the remaining
        // objects are skipped here.
        if (found || !o.activeInHierarchy()) return;
        for (Button* b : o.GetComponents<Button>()) {
            if (!b->interactable) continue;
            for (const auto& call : b->onClickCalls)
                if (call.method == method && (!boolArg || call.boolArg == *boolArg)) found = b;
        }
    });
    return found;
}

}  // namespace vistel
