#pragma once
// A push button. Main thread only.
//
// A click (pointer down and up over it, event_system.h) presses it when it is
// interactable (selectable.h): first its stored calls (scene documents, in order), then
// the code-side onClick handlers. Press() does the same check and the same calls; it is
// what scripts and stored calls ("Press") use.

#include <optional>
#include <string_view>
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

    // The first button, active and interactable, with a stored call of `method` (and, when
    // given, that bool argument): how scripts and tests find a screen's real controls.
    static Button* FindCalling(std::string_view method, std::optional<bool> boolArg = std::nullopt);
    void OnPointerClick(PointerEventData& e) override;

protected:
    bool OnMessage(std::string_view name, const MessageArg& arg) override;
};

}  // namespace vistel
