// A label's texts as the scene authors them per language: shown in the stored language
// before any configuration exists, and the fallback of a localized label afterwards.
#include "i18n/scene_texts.h"

#include <gtest/gtest.h>

#include "i18n/i18n_fixture.h"
#include "i18n/vistel_text.h"
#include "platform/core/object.h"
#include "platform/ui/text.h"

namespace vistel {
namespace {

class SceneTextsTest : public test::I18nTest {
protected:
    // A label authored in German with its four texts, localized by `key` when not empty.
    Text* MakeLabel(const std::string& key) {
        Object* o = Object::Create("Label");
        Text* label = o->AddComponent<Text>();
        label->text = "Weiter";
        if (!key.empty()) o->AddComponent<VistelText>()->key = key;
        auto* texts = o->AddComponent<SceneTexts>();
        texts->deText = "Weiter";
        texts->enText = "Continue";
        texts->esText = "Continuar";
        texts->plText = "Dalej";
        return label;
    }
};

TEST_F(SceneTextsTest, TheStoredLanguageFromTheFirstFrameWithoutAConfiguration) {
    // As the language component does at start: the stored code, set without notification.
    VistelLanguage::SetLanguageDirect("ES");
    Text* plain = MakeLabel("");
    Text* localized = MakeLabel("app.continue");
    Step();
    EXPECT_EQ(plain->text, "Continuar");
    EXPECT_EQ(localized->text, "Continuar");

    VistelLanguage::SetLanguage("PL");
    Step();
    EXPECT_EQ(plain->text, "Dalej");
    EXPECT_EQ(localized->text, "Dalej");
    VistelLanguage::SetLanguage("FR");
    Step();
    EXPECT_EQ(plain->text, "Weiter") << "German for a code without a text of its own";
}

TEST_F(SceneTextsTest, OnceTheConfigurationIsReadyItsStringsWinAndTheTextsAreTheFallback) {
    UseConfig(R"({"version": "4.1.2", "languages": ["DE", "EN"],
                  "strings": [{"key": "app.continue", "value": "Los", "valueEN": "Go on"}]})",
              /*ready=*/false);
    VistelLanguage::SetLanguageDirect("EN");
    Text* known = MakeLabel("app.continue");
    Text* unknown = MakeLabel("app.missing");
    Steps(2);
    EXPECT_EQ(known->text, "Continue");
    EXPECT_EQ(unknown->text, "Continue");

    VistelAssetLoader::configReady = true;
    Step();
    EXPECT_EQ(known->text, "Go on");
    EXPECT_EQ(unknown->text, "Continue") << "the fallback is the text of the current language";

    VistelLanguage::SetLanguage("DE");
    Step();
    EXPECT_EQ(known->text, "Los");
    EXPECT_EQ(unknown->text, "Weiter");
}

}  // namespace
}  // namespace vistel
