#pragma once
// Leads from the running application back to the welcome screen over the loader.

#include "platform/core/component.h"

namespace vistel {

class BackToWelcome : public Component {
    VISTEL_COMPONENT(BackToWelcome)
public:
    void Back();
    bool OnMessage(std::string_view name, const MessageArg& arg) override;
};

}  // namespace vistel
