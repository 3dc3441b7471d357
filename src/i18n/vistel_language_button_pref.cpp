#include "i18n/vistel_language_button_pref.h"

#include "i18n/vistel_language.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"

namespace vistel {

void VistelLanguageButtonPref::Fields(FieldVisitor& v) {
    v("language", language);
    v("button", button);
    v("colorOn", colorOn);
    v("colorOff", colorOff);
}

void VistelLanguageButtonPref::Start() {
    // The button on this object; a scene that placed it elsewhere keeps its reference.
    if (Button* own = GetComponent<Button>()) button = own;
}

void VistelLanguageButtonPref::Update() {
    Button* b = button.get();
    if (!b) return;
    // The button's image: its target graphic, else the first graphic on its object.
    Graphic* image = b->targetGraphic.get();
    if (!image) image = b->gameObject()->GetComponent<Graphic>();
    if (!image) return;
    const Color& wanted = VistelLanguage::Language() == language ? colorOn : colorOff;
    if (image->color != wanted) image->color = wanted;
}

void VistelLanguageButtonPref::OnSelectLang() { VistelLanguage::SetLanguage(language); }

bool VistelLanguageButtonPref::OnMessage(std::string_view name, const MessageArg&) {
    if (name != "OnSelectLang") return false;
    OnSelectLang();
    return true;
}

}  // namespace vistel
