#pragma once
// Opens and closes the in-app language overlay. The overlay is the loader's language
// screen: the application controller opens it over the main scene (ShowLang); the
// welcome screen opens the same screen before there is one. Closing goes back the way
// it was opened. Main thread only.

#include "platform/core/component.h"

namespace vistel {

class VistelLanguageButtonOpenPref : public Component {
    VISTEL_COMPONENT(VistelLanguageButtonOpenPref)
public:
    void ShowLang();
    void HideLang();
    // Closes the language screen: through the controller when it opened it, otherwise
    // the loader's language screen alone.
    static void CloseLanguageScreen();

protected:
    // ShowLang, HideLang (the buttons' stored calls).
    bool OnMessage(std::string_view name, const MessageArg& arg) override;
};

}  // namespace vistel
