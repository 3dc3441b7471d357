/*
 * Polls the current code each frame to light one flag, and steps through the offered languages on
 * "NextLanguage". The step only calls SetLanguage; the flags follow at the next Update.
 */
#include "i18n/vistel_language_select.h"

#include <algorithm>

#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "i18n/vistel_language.h"
#include "platform/core/fields.h"
#include "platform/ui/image.h"

namespace vistel {

void VistelLanguageSelect::Fields(FieldVisitor& v) {
    v("enFlag", enFlag);
    v("deFlag", deFlag);
    v("esFlag", esFlag);
    v("plFlag", plFlag);
    v("colorOn", colorOn);
    v("colorOff", colorOff);
}

void VistelLanguageSelect::Update() {
    const std::string& code = VistelLanguage::Language();
    // An empty lastLang equals no code, so the first frame paints even for the default language.
    if (lastLang == code) return;
    lastLang = code;
    for (Image* flag : {enFlag.get(), deFlag.get(), esFlag.get(), plFlag.get()})
        if (flag) flag->color = colorOff;
    // A code other than EN, ES or PL lights deFlag.
    Image* on = code == "EN" ? enFlag.get() : code == "ES" ? esFlag.get() : code == "PL" ? plFlag.get() : deFlag.get();
    if (on) on->color = colorOn;
}

void VistelLanguageSelect::NextLanguage() {
    const auto& config = VistelAssetLoader::Config();
    if (!config || config->languages.empty()) return;  // nothing offered to step to
    const auto& offered = config->languages;
    auto it = std::find(offered.begin(), offered.end(), VistelLanguage::Language());
    // With DE, EN, PL offered, EN steps to PL, PL wraps to DE, and ES, not being in the list, also
    // gives DE.
    const std::string& next = (it == offered.end() || it + 1 == offered.end()) ? offered.front() : *(it + 1);
    VistelLanguage::SetLanguage(next);
}

bool VistelLanguageSelect::OnMessage(std::string_view name, const MessageArg&) {
    if (name != "NextLanguage") return false;
    NextLanguage();
    return true;
}

}  // namespace vistel
