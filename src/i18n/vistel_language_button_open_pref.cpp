#include "i18n/vistel_language_button_open_pref.h"

namespace vistel {

void VistelLanguageButtonOpenPref::ShowLang() {
    // The overlay is the application controller's (ShowLang); it comes with the overlay
    // screens, and this button calls it from then on.
}

bool VistelLanguageButtonOpenPref::OnMessage(std::string_view name, const MessageArg&) {
    if (name != "ShowLang") return false;
    ShowLang();
    return true;
}

}  // namespace vistel
