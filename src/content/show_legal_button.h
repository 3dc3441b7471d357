#pragma once
// Opens the legal screen of the application controller.

#include "platform/core/component.h"

namespace vistel {

class ShowLegalButton : public Component {
    VISTEL_COMPONENT(ShowLegalButton)
public:
    void ShowLegal();
    bool OnMessage(std::string_view name, const MessageArg& arg) override;
};

}  // namespace vistel
