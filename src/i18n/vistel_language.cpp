#include "i18n/vistel_language.h"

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
}

void VistelLanguage::ResetStatics() {
    language = "DE";
    OnLanguageChanged.Clear();
}

}  // namespace vistel
