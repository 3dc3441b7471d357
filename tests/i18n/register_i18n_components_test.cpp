// The components as scene documents name them: types registered, fields under their names.
#include "i18n/register_i18n_components.h"

#include <gtest/gtest.h>

#include "content/vistel_ui_image.h"
#include "i18n/i18n_fixture.h"
#include "i18n/vistel_language_button_init.h"
#include "i18n/vistel_language_select.h"
#include "i18n/vistel_text_pro.h"
#include "platform/core/object.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/platform_components.h"
#include "platform/scene/scene_document.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace vistel {
namespace {

using test::I18nTest;

// Reads one document with a root for each case and checks the components without stepping a frame,
// so whatever is checked has to be in place once Read returns.
TEST_F(I18nTest, SceneDocumentsMakeTheComponentsWithTheirFields) {
    // The document mixes Text and Image with the language components, so both sets are registered
    // before it is read.
    RegisterPlatformComponents();
    RegisterI18nComponents();
    for (const char* type : {"VistelLanguage", "VistelLanguageButtonInit", "VistelLanguageButtonEdit",
                             "VistelLanguageButtonOpenPref", "VistelLanguageButtonPref", "VistelLanguageSelect",
                             "VistelText", "VistelTextPro", "SetTextReceiver", "VistelUIImage"})
        EXPECT_TRUE(ComponentRegistry::Contains(type)) << type;

    // Must come before Read: the label looks up its key while the document is being read.
    UseConfig(R"({"version":"4.1.2","strings":[{"key":"k","value":"Wert"}]})");
    // The flag refers to id 7 before the image with that id appears further down, among the
    // children, so this also covers a reference to something not yet read.
    auto roots = SceneDocument::Read(R"({
      "version": 1,
      "objects": [
        { "name": "Label", "components": [
            { "type": "Text", "fields": { "text": "Authored" } },
            { "type": "VistelTextPro", "fields": { "key": "k", "applySpacing": true, "spacing": 3, "hideIfEmpty": false } } ] },
        { "name": "Init", "components": [ { "type": "VistelLanguageButtonInit", "fields": { "language": "PL" } } ] },
        { "name": "Flags", "components": [
            { "type": "VistelLanguageSelect", "fields": { "deFlag": { "$ref": 7 }, "colorOn": [1, 0, 0, 1] } } ],
          "children": [ { "name": "DE", "components": [ { "type": "Image", "id": 7 } ] } ] },
        { "name": "Pic", "components": [
            { "type": "Image" },
            { "type": "VistelUIImage", "fields": { "filename": "a.png", "hideWithAlpha": false, "resizeAfterLoad": false,
                                                   "clearOnDisable": true, "clearOnDestroy": false } } ] }
      ]
    })");
    ASSERT_TRUE(roots) << roots.error();
    EXPECT_TRUE(logs->Texts(LogType::Warning).empty()) << "every field name known";
    // The "DE" object is a child and does not count as a root. The check also guards the indexing
    // below.
    ASSERT_EQ(roots->size(), 4u);

    auto* label = (*roots)[0]->GetComponent<VistelTextPro>();
    EXPECT_EQ(label->key, "k");
    EXPECT_TRUE(label->applySpacing);
    EXPECT_EQ(label->spacing, 3);
    EXPECT_FALSE(label->hideIfEmpty);
    // The text authored in the neighbouring Text is kept as the default, although the translation
    // has replaced it on display.
    EXPECT_EQ(label->defaultText, "Authored");
    // "Wert" has four letters and so three gaps, each filled with a space of size 3; nothing
    // follows the last letter.
    EXPECT_EQ((*roots)[0]->GetComponent<Text>()->text, "W<size=3> </size>e<size=3> </size>r<size=3> </size>t");

    EXPECT_EQ((*roots)[1]->GetComponent<VistelLanguageButtonInit>()->language, "PL");

    auto* flags = (*roots)[2]->GetComponent<VistelLanguageSelect>();
    EXPECT_EQ(flags->deFlag.get(), (*roots)[2]->children()[0]->GetComponent<Image>());
    EXPECT_EQ(flags->colorOn, Color::Red());

    auto* pic = (*roots)[3]->GetComponent<VistelUIImage>();
    EXPECT_EQ(pic->filename, "a.png");
    EXPECT_FALSE(pic->hideWithAlpha);
    EXPECT_FALSE(pic->resizeAfterLoad);
    EXPECT_TRUE(pic->clearOnDisable);
    EXPECT_FALSE(pic->clearOnDestroy);
    // The document names no image for this component; it finds the Image on its own object.
    EXPECT_EQ(pic->image.get(), (*roots)[3]->GetComponent<Image>());
}

}  // namespace
}  // namespace vistel
