/*
 * Picks one of four authored texts when the language code changes and passes it to the VistelText
 * beside it as a fallback, straight to the Text, or to both.
 */
#include "i18n/scene_texts.h"

#include "content/vistel_asset_loader.h"
#include "i18n/vistel_language.h"
#include "i18n/vistel_text.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/ui/text.h"

namespace vistel {

void SceneTexts::Fields(FieldVisitor& v) {
    v("deText", deText);
    v("enText", enText);
    v("esText", esText);
    v("plText", plText);
}

const std::string& SceneTexts::For(const std::string& code) const {
    return code == "EN" ? enText : code == "ES" ? esText : code == "PL" ? plText : deText;
}

void SceneTexts::Update() {
    const std::string& code = VistelLanguage::Language();
    // m_lastLang holds no value at first, so the first Update goes on whatever the code is.
    if (m_lastLang == code) return;
    m_lastLang = code;
    if (!m_label) m_label = GetComponent<Text>();
    if (!m_localized) m_localized = GetComponent<VistelText>();
    const std::string& authored = For(code);
    // A VistelText without a key does not take the text; the label is then written directly.
    if (VistelText* localized = m_localized.get(); localized && !localized->key.empty()) {
        localized->defaultText = authored;
        // Before readiness the label shows the fallback; afterwards the refill decides.
        if (VistelAssetLoader::ConfigReady()) {
            localized->Refresh();
            return;
        }
    }
    if (m_label) m_label->text = authored;
}

}  // namespace vistel
