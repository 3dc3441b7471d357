/*
 * Keeps one overlay button in step with the current language and turns a press into a language
 * change. Start subscribes to the language event and paints once; later changes arrive through
 * UpdateLook. The subscription lasts until destruction, so a disabled button is repainted too.
 */
#include "i18n/vistel_language_button_edit.h"

#include "i18n/vistel_language.h"
#include "i18n/vistel_language_button_open_pref.h"
#include "platform/core/fields.h"
#include "platform/log/log.h"
#include "platform/media/texture.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace vistel {

// The subscribed lambda holds a raw this, so the subscription must not outlive the object;
// Unsubscribe may run from both OnDestroy and here because it zeroes the id.
VistelLanguageButtonEdit::~VistelLanguageButtonEdit() { Unsubscribe(); }

void VistelLanguageButtonEdit::Fields(FieldVisitor& v) {
    v("language", language);
    v("buttonImage", buttonImage);
    v("text", text);
    v("onSprite", onSprite);
    v("offSprite", offSprite);
    v("onColor", onColor);
    v("offColor", offColor);
}

void VistelLanguageButtonEdit::Start() {
    // Id 0 means not subscribed; the test keeps a second Start from adding a second handler.
    if (m_languageSubscription == 0)
        m_languageSubscription = VistelLanguage::OnLanguageChanged.Add([this] { UpdateLook(); });
    UpdateLook();
}

void VistelLanguageButtonEdit::OnEnable() { UpdateLook(); }

void VistelLanguageButtonEdit::OnDestroy() { Unsubscribe(); }

void VistelLanguageButtonEdit::Unsubscribe() {
    if (m_languageSubscription == 0) return;
    VistelLanguage::OnLanguageChanged.Remove(m_languageSubscription);
    m_languageSubscription = 0;
}

void VistelLanguageButtonEdit::UpdateLook() {
    const bool on = VistelLanguage::Language() == language;
    if (Image* image = buttonImage.get()) {
        const auto& sprite = on ? onSprite : offSprite;
        if (image->sprite != sprite) image->sprite = sprite;
    }
    if (Text* label = text.get()) {
        const Color& color = on ? onColor : offColor;
        if (label->color != color) label->color = color;
    }
}

void VistelLanguageButtonEdit::OnSelectLang() {
    // Subscribers have already been notified when the screen closes; pressing the current language
    // changes nothing but still closes it.
    VistelLanguage::SetLanguage(language);
    VistelLanguageButtonOpenPref::CloseLanguageScreen();
}

bool VistelLanguageButtonEdit::OnMessage(std::string_view name, const MessageArg&) {
    if (name == "OnSelectLang") OnSelectLang();
    else if (name == "UpdateLook") UpdateLook();
    else return false;
    return true;
}

}  // namespace vistel
