#pragma once
// Opens the legal screen of the application controller. The controller's overlay screens
// are not part of this build yet: until they are, the button says so in the log.

#include "platform/core/component.h"

namespace vistel {

class ShowLegalButton : public Component {
    VISTEL_COMPONENT(ShowLegalButton)
public:
    void ShowLegal();
    bool OnMessage(std::string_view name, const MessageArg& arg) override;
};

}  // namespace vistel
