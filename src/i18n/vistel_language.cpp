#include "i18n/vistel_language.h"

#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "platform/log/log.h"
#include "platform/store/prefs.h"

namespace vistel {

void VistelLanguage::SetLanguage(const std::string& value) {
    Log::Info("VistelLanguage request " + language);
    if (value == language) return;
    language = value;
    Prefs::SetString(PREF_KEY_LANG, language);
    OnLanguageChanged.Invoke();
    Log::Info("VistelLanguage using " + language);
}

void VistelLanguage::Start() {
    if (!Prefs::HasKey(PREF_KEY_LANG)) return;
    language = Prefs::GetString(PREF_KEY_LANG, language);
    // Before the configuration is ready any code is accepted; a later start checks again.
    const auto& config = VistelAssetLoader::Config();
    if (!VistelAssetLoader::ConfigReady() || !config || config->languages.empty() || config->ValidLanguage(language))
        return;
    const std::string first = config->languages.front();
    Log::Warning("VistelLanguage pref language invalid : " + language + ", using " + first);
    SetLanguage(first);
}

void VistelLanguage::ResetStatics() {
    language = "DE";
    OnLanguageChanged.Clear();
}

}  // namespace vistel
