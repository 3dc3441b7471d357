#include "i18n/vistel_language_button_open_pref.h"

#include "app/vistel_control.h"
#include "platform/log/log.h"

namespace vistel {

// The overlay is the application controller's.
void VistelLanguageButtonOpenPref::ShowLang() {
    if (VistelControl* control = VistelControl::Instance()) control->ShowLang();
    else Log::Warning("VistelLanguageButtonOpenPref.ShowLang: no application controller to show the language screen");
}

bool VistelLanguageButtonOpenPref::OnMessage(std::string_view name, const MessageArg&) {
    if (name != "ShowLang") return false;
    ShowLang();
    return true;
}

}  // namespace vistel
