/*
 * Routes opening and closing of the language screen to whichever owner exists. Opening needs the
 * application controller, while closing can fall back to the loader. With no owner to call, a
 * warning is logged and nothing else happens.
 */
#include "i18n/vistel_language_button_open_pref.h"

#include "app/vistel_control.h"
#include "content/vistel_asset_loader.h"
#include "platform/log/log.h"

namespace vistel {

// The overlay is the application controller's.
void VistelLanguageButtonOpenPref::ShowLang() {
    if (VistelControl* control = VistelControl::Instance()) control->ShowLang();
    else Log::Warning("VistelLanguageButtonOpenPref.ShowLang: no application controller to show the language screen");
}

void VistelLanguageButtonOpenPref::HideLang() { CloseLanguageScreen(); }

void VistelLanguageButtonOpenPref::CloseLanguageScreen() {
    // A controller that exists but is not showing the language screen does not end the search: the
    // loader is tried next.
    if (VistelControl* control = VistelControl::Instance(); control && control->IsLangVisible()) control->HideLang();
    else if (VistelAssetLoader* loader = VistelAssetLoader::Instance()) loader->HideLangEdit();
    else Log::Warning("VistelLanguageButtonOpenPref: no language screen to close");
}

bool VistelLanguageButtonOpenPref::OnMessage(std::string_view name, const MessageArg&) {
    if (name == "ShowLang") ShowLang();
    else if (name == "HideLang") HideLang();
    else return false;
    return true;
}

}  // namespace vistel
