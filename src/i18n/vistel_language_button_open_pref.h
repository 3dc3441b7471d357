#pragma once
// Opens the in-app language overlay. Main thread only.

#include "platform/core/component.h"

namespace vistel {

class VistelLanguageButtonOpenPref : public Component {
    VISTEL_COMPONENT(VistelLanguageButtonOpenPref)
public:
    void ShowLang();

protected:
    bool OnMessage(std::string_view name, const MessageArg& arg) override;
};

}  // namespace vistel
