#pragma once
// The restart control of the "Offline Error" scene: back into the product list, with
// no product opened again.

#include "platform/core/component.h"

namespace vistel {

class VistelErrorRestartButton : public Component {
    VISTEL_COMPONENT(VistelErrorRestartButton)
public:
    void Restart();

protected:
    // Restart (the button's stored call).
    bool OnMessage(std::string_view name, const MessageArg& arg) override;
};

}  // namespace vistel
