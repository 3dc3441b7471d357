/*
 * Hands the language, label and cached-image component classes to ComponentRegistry, one templated
 * call per class, and keeps no state of its own. The calls name the classes themselves, so adding
 * one takes its header above and a line in the function.
 */
#include "i18n/register_i18n_components.h"

#include "content/vistel_ui_image.h"
#include "i18n/scene_texts.h"
#include "i18n/set_text_receiver.h"
#include "i18n/vistel_language.h"
#include "i18n/vistel_language_button_edit.h"
#include "i18n/vistel_language_button_init.h"
#include "i18n/vistel_language_button_open_pref.h"
#include "i18n/vistel_language_button_pref.h"
#include "i18n/vistel_language_select.h"
#include "i18n/vistel_text.h"
#include "i18n/vistel_text_pro.h"
#include "platform/scene/component_registry.h"

namespace vistel {

// Has to run before a scene document that names one of these classes is read, as the registry
// learns of them here.
void RegisterI18nComponents() {
    ComponentRegistry::Register<VistelLanguage>();
    ComponentRegistry::Register<VistelLanguageButtonInit>();
    ComponentRegistry::Register<VistelLanguageButtonEdit>();
    ComponentRegistry::Register<VistelLanguageButtonOpenPref>();
    ComponentRegistry::Register<VistelLanguageButtonPref>();
    ComponentRegistry::Register<VistelLanguageSelect>();
    ComponentRegistry::Register<VistelText>();
    ComponentRegistry::Register<VistelTextPro>();
    ComponentRegistry::Register<SetTextReceiver>();
    ComponentRegistry::Register<SceneTexts>();
    // The cached image is a content component, registered here with the labels it
    // usually sits beside.
    ComponentRegistry::Register<VistelUIImage>();
}

}  // namespace vistel
