// Localized labels: the spacing markup, filling after readiness, refilling on a language
// change (also while disabled), the fallbacks, hiding the container, and both kinds of
// label; and the receiver of pushed texts.
#include "i18n/vistel_text.h"

#include <gtest/gtest.h>

#include <string>

#include "i18n/i18n_fixture.h"
#include "i18n/set_text_receiver.h"
#include "i18n/vistel_text_pro.h"
#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/content_size_fitter.h"

namespace vistel {
namespace {

using test::I18nTest;

// Tests the spacing helper as a pure function, runs one set of label cases for both label classes,
// and ends with texts pushed from outside. A label keeps its authored text as defaultText once its
// object is active, waits in a routine until the configuration is ready, and is then filled by its
// key. From then on language changes refill it inside the notification, from the key and
// defaultText and not from what it currently shows. The notification list is static, so the cases
// compare subscriber counts before and after instead of expecting totals.
TEST(ApplyHTMLSpacing, InsertsASizedBlankBetweenCharacters) {
    const std::string b2 = "<size=2> </size>";
    // A text of n characters gets n - 1 blanks and none at its ends: "abc" gets two, "a" none. A
    // size of zero or below returns the source unchanged.
    const struct {
        const char* source;
        int size;
        std::string expected;
    } cases[] = {
        {"abc", 2, "a" + b2 + "b" + b2 + "c"},
        {"ab", 15, "a<size=15> </size>b"},
        {"a b", 2, "a" + b2 + " " + b2 + "b"},
        {"abc", 0, "abc"},
        {"abc", -3, "abc"},
        {"a", 7, "a"},
        {"", 7, ""},
        // Characters, not bytes: an umlaut (2 bytes) and a euro sign (3 bytes) stay whole.
        {"Grün", 2, "G" + b2 + "r" + b2 + "\xC3\xBC" + b2 + "n"},
        {"\xE2\x82\xAC" "1", 2, "\xE2\x82\xAC" + b2 + "1"},
        {"\xC3\xBC", 2, "\xC3\xBC"},
        // A byte that starts no valid sequence counts as one character.
        {"\xFF" "a", 2, "\xFF" + b2 + "a"},
        {"\xC3", 2, "\xC3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VistelText::ApplyHTMLSpacing(c.source, c.size), c.expected) << "'" << c.source << "' " << c.size;
    // The other label class has the same helper; one case is enough to show that it gives the same
    // markup.
    EXPECT_EQ(VistelTextPro::ApplyHTMLSpacing("ab", 3), "a<size=3> </size>b");
}

// "app.blankEN" has only its German value and tests the fallback between languages. "app.empty" is
// a key that exists with an empty value, which is not the same as an unknown key: it empties the
// label, while an unknown key shows the authored text.
constexpr const char* kConfig = R"({
    "version": "4.1.2",
    "languages": ["DE", "EN", "PL"],
    "strings": [
        {"key": "app.title", "value": "Titel", "valueEN": "Title", "valuePL": "Tytul"},
        {"key": "app.blankEN", "value": "Nur Deutsch"},
        {"key": "app.empty", "value": ""}
    ]
})";

// Both kinds of label run the same cases.
template <class T>
class LocalizedLabelTest : public I18nTest {
protected:
    // A label "Label" with authored text under a container "Box" under "Root".
    T* MakeLabel(const std::string& key, const std::string& authored = "Authored", bool active = true) {
        // Three levels, so that a test can tell hiding the label's parent, Box, from hiding
        // anything further up.
        root = Object::Create("Root");
        box = Object::Create("Box", root);
        Object* o = Object::Create("Label", box);
        // Switched off before the components are added, so that an inactive label's component has
        // no active moment in which to set itself up.
        o->SetActive(active);
        label = o->AddComponent<Text>();
        // Written before the localizing component is added, because that component takes it as its
        // fallback.
        label->text = authored;
        auto* c = o->AddComponent<T>();
        c->key = key;
        return c;
    }
    // These three describe the label made last; a further MakeLabel call overwrites them.
    Object* root = nullptr;
    Object* box = nullptr;
    Text* label = nullptr;
};

using LabelKinds = ::testing::Types<VistelText, VistelTextPro>;
// The cases are templates over the label class, so inherited members depend on T and have to be
// reached through this->.
TYPED_TEST_SUITE(LocalizedLabelTest, LabelKinds);

TYPED_TEST(LocalizedLabelTest, FillsInTheFirstFrameInWhichTheConfigurationIsReady) {
    this->UseConfig(kConfig, /*ready=*/false);
    auto* c = this->MakeLabel("app.title");
    // While it waits the label keeps its authored text, and it has already saved that text as the
    // fallback.
    this->Steps(3);
    EXPECT_EQ(this->label->text, "Authored");
    EXPECT_EQ(c->defaultText, "Authored");

    VistelAssetLoader::configReady = true;
    this->Step();
    EXPECT_EQ(this->label->text, "Titel");
    // The waiting routine ends with the fill; later refills come from the notification and need
    // none.
    EXPECT_EQ(c->RunningRoutineCount(), 0u);
}

TYPED_TEST(LocalizedLabelTest, RefillsOnEveryLanguageChangeEvenWhileDisabled) {
    this->UseConfig(kConfig);
    auto* c = this->MakeLabel("app.title");
    this->Step();
    ASSERT_EQ(this->label->text, "Titel");

    VistelLanguage::SetLanguage("EN");
    EXPECT_EQ(this->label->text, "Title") << "at once, inside the notification";

    // The subscription does not follow the enabled state. If it did, the label would show an
    // outdated language when switched on again.
    c->SetEnabled(false);
    VistelLanguage::SetLanguage("PL");
    EXPECT_EQ(this->label->text, "Tytul");

    // Also with the whole object switched off.
    this->label->gameObject()->SetActive(false);
    VistelLanguage::SetLanguage("EN");
    EXPECT_EQ(this->label->text, "Title");
}

TYPED_TEST(LocalizedLabelTest, UnknownKeyShowsTheAuthoredTextSpacedWhenAsked) {
    this->UseConfig(kConfig);
    auto* c = this->MakeLabel("app.missing", "Hi");
    c->applySpacing = true;
    c->spacing = 4;
    this->Step();
    EXPECT_EQ(this->label->text, "H<size=4> </size>i");
    // Counted before the language change below, which looks the key up once more.
    EXPECT_EQ(this->logs->Count("VistelConfig.GetString : key not found : 'app.missing', using original value..."), 1)
        << "one lookup per refill";

    // Refilled from the authored text, not from what the label shows now.
    VistelLanguage::SetLanguage("EN");
    EXPECT_EQ(this->label->text, "H<size=4> </size>i");
}

TYPED_TEST(LocalizedLabelTest, SpacingZeroLeavesTheTextAsItIs) {
    this->UseConfig(kConfig);
    auto* c = this->MakeLabel("app.title");
    c->applySpacing = true;
    // Zero means no markup at all, not a blank of size zero between the letters.
    c->spacing = 0;
    this->Step();
    EXPECT_EQ(this->label->text, "Titel");
}

TYPED_TEST(LocalizedLabelTest, MissingTranslationFallsBackToGerman) {
    this->UseConfig(kConfig);
    // Set before the label exists, so its very first fill asks for English. The entry has no
    // valueEN, and the German value is preferred to the authored text.
    VistelLanguage::SetLanguageDirect("EN");
    this->MakeLabel("app.blankEN");
    this->Step();
    EXPECT_EQ(this->label->text, "Nur Deutsch");
}

TYPED_TEST(LocalizedLabelTest, EmptyKeyKeepsTheAuthoredTextUntilRefresh) {
    this->UseConfig(kConfig);
    auto* c = this->MakeLabel("");
    // An empty key starts no fill although the configuration is ready, so labels without a key
    // keep what the scene gave them.
    this->Steps(2);
    EXPECT_EQ(this->label->text, "Authored");
    EXPECT_TRUE(this->box->activeSelf());

    // An explicit refresh fills regardless: the empty key gives an empty text, not the authored
    // one, and an empty text hides the container.
    c->Refresh();
    EXPECT_EQ(this->label->text, "");
    EXPECT_FALSE(this->box->activeSelf()) << "the label's parent is switched off";
    EXPECT_TRUE(this->root->activeSelf());
}

TYPED_TEST(LocalizedLabelTest, EmptyTextHidesTheContainerForGood) {
    this->UseConfig(kConfig);
    // The key is found, so its empty value is used and "Authored" does not step in.
    auto* c = this->MakeLabel("app.empty");
    this->Step();
    EXPECT_EQ(this->label->text, "");
    EXPECT_FALSE(this->box->activeSelf());

    // The label stays subscribed while hidden; a non-empty text does not show it again.
    c->key = "app.title";
    VistelLanguage::SetLanguage("EN");
    EXPECT_EQ(this->label->text, "Title");
    EXPECT_FALSE(this->box->activeSelf());
}

TYPED_TEST(LocalizedLabelTest, KeepsTheContainerWhenHidingIsOff) {
    this->UseConfig(kConfig);
    auto* c = this->MakeLabel("app.empty");
    // Hiding is on by default: the cases before this one rely on it without setting it.
    c->hideIfEmpty = false;
    this->Step();
    EXPECT_EQ(this->label->text, "");
    EXPECT_TRUE(this->box->activeSelf());
}

TYPED_TEST(LocalizedLabelTest, KeyAssignedAtRunTimeAndAppliedTwiceRunsOneRoutine) {
    this->UseConfig(kConfig, /*ready=*/false);
    auto* c = this->MakeLabel("");
    this->Step();
    c->key = "app.title";
    c->Apply();
    // The second call must not leave two routines waiting, or the label would be filled twice once
    // the configuration is ready.
    c->Apply();
    EXPECT_EQ(c->RunningRoutineCount(), 1u);
    VistelAssetLoader::configReady = true;
    this->Step();
    EXPECT_EQ(this->label->text, "Titel");
}

TYPED_TEST(LocalizedLabelTest, SetUpOnlyOnceItsObjectIsActive) {
    this->UseConfig(kConfig);
    auto* c = this->MakeLabel("app.title", "Authored", /*active=*/false);
    // Taken with the component already added but its object inactive; the later + 1 shows that it
    // subscribes on activation and not on creation.
    const size_t subscribers = VistelLanguage::OnLanguageChanged.Count();
    this->Step();
    // A null text pointer shows that the set-up has not run, although a frame has passed and the
    // configuration is ready.
    EXPECT_FALSE(c->text);
    EXPECT_EQ(this->label->text, "Authored");

    this->label->gameObject()->SetActive(true);
    this->Step();
    EXPECT_EQ(c->text.get(), this->label);
    EXPECT_EQ(this->label->text, "Titel");
    EXPECT_EQ(VistelLanguage::OnLanguageChanged.Count(), subscribers + 1);

    // Later enablings reuse what was taken: no second subscription, the same fallback.
    this->label->gameObject()->SetActive(false);
    this->label->gameObject()->SetActive(true);
    this->Step();
    EXPECT_EQ(VistelLanguage::OnLanguageChanged.Count(), subscribers + 1);
    // The label shows "Titel" by now, so taking the fallback a second time would have saved the
    // translation in place of the authored text.
    EXPECT_EQ(c->defaultText, "Authored");
}

TYPED_TEST(LocalizedLabelTest, DestroyedLabelLeavesTheNotification) {
    this->UseConfig(kConfig);
    this->MakeLabel("app.title");
    this->Step();
    const size_t subscribers = VistelLanguage::OnLanguageChanged.Count();
    // Destroys the root and not the label, so the component has to unsubscribe when it goes down
    // with its ancestors.
    Destroy(this->root);
    this->Step();
    EXPECT_EQ(VistelLanguage::OnLanguageChanged.Count(), subscribers - 1);
    VistelLanguage::SetLanguage("EN");  // must not reach the destroyed label
}

TYPED_TEST(LocalizedLabelTest, CopyOfASetUpLabelFollowsTheLanguageWithTheAuthoredFallback) {
    this->UseConfig(kConfig);
    auto* c = this->MakeLabel("app.title");
    this->Step();
    ASSERT_EQ(this->label->text, "Titel");

    // Copied after the fill, so the copy's own label already reads "Titel". Its fallback has to
    // come from the copied defaultText, and its text pointer has to lead to its own label, not to
    // the original's.
    auto* copy = Instantiate(c);
    ASSERT_NE(copy, nullptr);
    Text* copyLabel = copy->gameObject()->template GetComponent<Text>();
    this->Step();
    EXPECT_EQ(copy->text.get(), copyLabel);
    EXPECT_EQ(copy->defaultText, "Authored");

    VistelLanguage::SetLanguage("EN");
    EXPECT_EQ(copyLabel->text, "Title");
    // An unknown key brings out the fallback, which shows that the copy really uses the authored
    // text it was given.
    copy->key = "app.missing";
    copy->Refresh();
    EXPECT_EQ(copyLabel->text, "Authored");
}

TYPED_TEST(LocalizedLabelTest, RebuildsTheLayoutAroundTheLabelAtOnce) {
    this->UseConfig(kConfig);
    // The empty key keeps the label from filling by itself, so the refresh below is the only fill.
    auto* c = this->MakeLabel("");
    // The label's rectangle is sized by a fitter; the refill runs it without waiting
    // for the frame's layout pass.
    RectTransform* rt = this->label->gameObject()->template AddComponent<RectTransform>();
    // Far wider than the text needs, so that a fitter that did not run would leave 500 behind. No
    // Step is made in this case, so only the refill can have shrunk the rectangle.
    rt->SetSizeDelta(Vec2{500, 40});
    auto* fitter = this->label->gameObject()->template AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    c->key = "app.title";
    c->Refresh();
    EXPECT_EQ(this->label->text, "Titel");
    EXPECT_FLOAT_EQ(rt->rect().width, this->label->preferredWidth());
    EXPECT_LT(rt->rect().width, 500);
}

TEST_F(I18nTest, RichTextLabelsReadTheirMarkup) {
    UseConfig(kConfig);
    Object* o = Object::Create("Label");
    auto* label = o->AddComponent<Text>();
    // Off beforehand, to show that this class of label switches it on itself; without rich text,
    // size markup would appear as literal characters.
    label->supportRichText = false;
    o->AddComponent<VistelTextPro>()->key = "app.title";
    Step();
    EXPECT_TRUE(label->supportRichText);

    Object* plain = Object::Create("Plain");
    auto* plainLabel = plain->AddComponent<Text>();
    plainLabel->supportRichText = false;
    plain->AddComponent<VistelText>()->key = "app.title";
    Step();
    EXPECT_FALSE(plainLabel->supportRichText) << "a plain label is left as authored";
}

TEST_F(I18nTest, TextReceiverShowsAPushedTextOnEveryLabelItHas) {
    Object* o = Object::Create("Claim");
    auto* receiver = o->AddComponent<SetTextReceiver>();
    receiver->text = Object::Create("Plain", o)->AddComponent<Text>();
    receiver->richUILabel = Object::Create("Rich", o)->AddComponent<Text>();
    // richLabel is absent.
    EXPECT_TRUE(o->SendMessage("SetText", std::string("Hallo")));
    EXPECT_EQ(receiver->text->text, "Hallo");
    EXPECT_EQ(receiver->richUILabel->text, "Hallo");

    Object* without = Object::Create("NoReceiver");
    without->AddComponent<Text>();
    // The object has a label but no component that handles the message, so the call reports false;
    // a label alone does not accept pushed texts.
    EXPECT_FALSE(without->SendMessage("SetText", std::string("x")));
}

}  // namespace
}  // namespace vistel
