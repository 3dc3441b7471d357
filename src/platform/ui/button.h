#pragma once
// A push button. Main thread only.
//
// A click (pointer down and up over it, event_system.h) presses it when it is
// interactable (selectable.h): first its stored calls (scene documents, in order), then
// the code-side onClick handlers. Press() does the same check and the same calls; it is
// what scripts and stored calls ("Press") use.

#include <vector>

#include "platform/core/event.h"
#include "platform/ui/selectable.h"
#include "platform/ui/stored_call.h"

namespace vistel {

class Button : public Selectable, public IPointerClickHandler {
    VISTEL_COMPONENT(Button)
public:
    Event<> onClick;
    std::vector<StoredCall> onClickCalls;  // declared field "onClick"

    void Fields(FieldVisitor& v) override;

    // True when it was pressed (it is interactable).
    bool Press();
    void OnPointerClick(PointerEventData& e) override;

protected:
    bool OnMessage(std::string_view name, const MessageArg& arg) override;
};

}  // namespace vistel
