/*
 * Handles a press in two steps, setting the language before telling the loader, so that what
 * follows already reads the chosen code; the loader is told even when the code was already
 * current.
 */
#include "i18n/vistel_language_button_init.h"

#include "content/vistel_asset_loader.h"
#include "i18n/vistel_language.h"
#include "platform/core/fields.h"

namespace vistel {

void VistelLanguageButtonInit::Fields(FieldVisitor& v) { v("language", language); }

void VistelLanguageButtonInit::OnSelectLang() {
    VistelLanguage::SetLanguage(language);
    if (VistelAssetLoader* loader = VistelAssetLoader::Instance()) loader->LangInitDone();
}

bool VistelLanguageButtonInit::OnMessage(std::string_view name, const MessageArg&) {
    if (name != "OnSelectLang") return false;
    OnSelectLang();
    return true;
}

}  // namespace vistel
