#pragma once
// A button's way out to a web page: OnOpen (bound to the button) logs the address and
// asks the system to open it in the browser. Main thread only.

#include <string>

#include "platform/core/component.h"

namespace vistel {

class SimpleExternalIUrl : public Component {
    VISTEL_COMPONENT(SimpleExternalIUrl)
public:
    std::string externalUrl;

    void Fields(FieldVisitor& v) override;
    void OnOpen();

protected:
    // "OnOpen": the button's stored call.
    bool OnMessage(std::string_view name, const MessageArg& arg) override;
};

}  // namespace vistel
