#pragma once
// A button of the first-run language choice: sets its language, then lets the loader
// move on to the welcome screen. Main thread only.

#include <string>

#include "platform/core/component.h"

namespace vistel {

class VistelLanguageButtonInit : public Component {
    VISTEL_COMPONENT(VistelLanguageButtonInit)
public:
    std::string language = "DE";

    void Fields(FieldVisitor& v) override;

    void OnSelectLang();

protected:
    bool OnMessage(std::string_view name, const MessageArg& arg) override;
};

}  // namespace vistel
