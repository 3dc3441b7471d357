/*
 * Owns the current language code and moves each change through one path: compare, set, store,
 * notify. At start the stored code is taken without notifying, then checked against the offered
 * list once the configuration is ready, and an unknown code goes back through SetLanguage.
 */
#include "i18n/vistel_language.h"

#include <utility>

#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "platform/core/ref.h"
#include "platform/log/log.h"
#include "platform/store/prefs.h"

namespace vistel {

void VistelLanguage::SetLanguage(const std::string& value) {
    Log::Info("VistelLanguage request " + language);
    // An unchanged code is neither stored nor announced, so a subscriber that sets the same code
    // again ends here.
    if (value == language) return;
    // Assigned before the event, because subscribers read the new code through Language().
    language = value;
    Prefs::SetString(PREF_KEY_LANG, language);
    OnLanguageChanged.Invoke();
    Log::Info("VistelLanguage using " + language);
}

void VistelLanguage::Start() {
    if (!Prefs::HasKey(PREF_KEY_LANG)) return;
    language = Prefs::GetString(PREF_KEY_LANG, language);
    // This component starts with the loader, long before the configuration is ready:
    // the check waits for it.
    if (VistelAssetLoader::ConfigReady()) return CheckOffered();
    m_readyHandler = VistelAssetLoader::OnConfigReady.Add([self = Ref<VistelLanguage>(this)] {
        if (!self) return;
        // The id is zeroed as it is handed over, so OnDestroy does not remove the handler a second
        // time.
        VistelAssetLoader::OnConfigReady.Remove(std::exchange(self->m_readyHandler, 0));
        CheckOffered();
    });
}

void VistelLanguage::OnDestroy() {
    if (m_readyHandler) VistelAssetLoader::OnConfigReady.Remove(std::exchange(m_readyHandler, 0));
}

void VistelLanguage::CheckOffered() {
    const auto& config = VistelAssetLoader::Config();
    if (!config || config->languages.empty() || config->ValidLanguage(language)) return;
    const std::string first = config->languages.front();
    Log::Warning("VistelLanguage pref language invalid : " + language + ", using " + first);
    SetLanguage(first);
}

void VistelLanguage::ResetStatics() {
    language = "DE";
    OnLanguageChanged.Clear();
}

}  // namespace vistel
