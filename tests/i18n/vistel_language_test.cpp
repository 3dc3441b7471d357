// The language code: its change rule, the stored value across restarts, the check
// against the offered languages at start, and the controls that change or show it.
#include "i18n/vistel_language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/vistel_control.h"
#include "i18n/i18n_fixture.h"
#include "i18n/vistel_language_button_edit.h"
#include "i18n/vistel_language_button_init.h"
#include "i18n/vistel_language_button_open_pref.h"
#include "i18n/vistel_language_button_pref.h"
#include "i18n/vistel_language_select.h"
#include "ui/canvas_group_fade.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/input/screen.h"
#include "platform/media/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/stored_call.h"
#include "platform/ui/text.h"

namespace vistel {
namespace {

using test::I18nTest;

// Drives the language code through SetLanguage, SetLanguageDirect and the component's first frame,
// then through the widgets that change or show it. The code, the stored preference, the
// notification list and the loaded configuration are static state shared by these parts, and the
// cases count on starting in German with nothing stored. SetLanguage stores and notifies within
// the call; SetLanguageDirect changes the code silently, so a widget that polls shows it only
// after a Step. Listen has to come before the change under test, since it records later
// notifications only.
constexpr const char* kOffersENThenDE = R"({"version":"4.1.2","languages":["EN","DE"]})";
constexpr const char* kOffersDEENPL = R"({"version":"4.1.2","languages":["DE","EN","PL"]})";

class VistelLanguageTest : public I18nTest {
protected:
    // Records every notification with the code it saw, and whether the closing log
    // line had already been written at that moment.
    void Listen() {
        // The handler captures this fixture, so the subscription is valid only while the test
        // object lives.
        VistelLanguage::OnLanguageChanged.Add([this] {
            notified.push_back(VistelLanguage::Language());
            // Overwritten by each notification, so after several changes it speaks for the last
            // one; it also matches the closing line of an earlier change still in the log.
            usingLoggedBeforeNotify = logs->HasSubstring("VistelLanguage using ");
        });
    }
    // Making the component does not yet take the stored code; a Step has to follow.
    VistelLanguage* AddLanguageComponent() {
        return Object::Create("Language")->AddComponent<VistelLanguage>();
    }

    // Codes in the order they were announced; empty means that a change, if there was one, was
    // silent.
    std::vector<std::string> notified;
    bool usingLoggedBeforeNotify = false;
};

TEST_F(VistelLanguageTest, FirstStartKeepsGermanAndStoresNothing) {
    // EN is offered first, so a start that simply took the first offered code would end in EN
    // instead of DE.
    UseConfig(kOffersENThenDE);
    Listen();
    AddLanguageComponent();
    Steps(3);
    EXPECT_EQ(VistelLanguage::Language(), "DE");
    // An absent key is what marks the language as not chosen yet; writing the default here would
    // lose that difference.
    EXPECT_FALSE(Prefs::HasKey(VistelLanguage::PREF_KEY_LANG));
    EXPECT_TRUE(notified.empty());
}

TEST_F(VistelLanguageTest, ChangeLogsStoresThenNotifiesInOrder) {
    Listen();
    std::vector<std::string> order;
    VistelLanguage::OnLanguageChanged.Add([&] { order.push_back("second"); });
    VistelLanguage::OnLanguageChanged.Add([&] { order.push_back("third"); });
    // Reads the preference from inside the notification: "stored:EN" can only appear if the new
    // code was written before the handlers ran.
    VistelLanguage::OnLanguageChanged.Add([&] {
        // Stored before anyone hears of it.
        order.push_back("stored:" + Prefs::GetString("vistel_language"));
    });

    VistelLanguage::SetLanguage("EN");

    EXPECT_EQ(VistelLanguage::Language(), "EN");
    EXPECT_EQ(Prefs::GetString("vistel_language"), "EN");
    EXPECT_EQ(notified, std::vector<std::string>{"EN"});
    // Handlers run in the order they were added. The one from Listen came first and is checked
    // through notified instead.
    EXPECT_EQ(order, (std::vector<std::string>{"second", "third", "stored:EN"}));
    EXPECT_FALSE(usingLoggedBeforeNotify);
    // The request line names the code being left, DE, and the closing line the code taken, EN; the
    // closing line is written after the handlers have returned.
    EXPECT_EQ(logs->Texts(LogType::Log),
              (std::vector<std::string>{"VistelLanguage request DE", "VistelLanguage using EN"}));
}

TEST_F(VistelLanguageTest, PressingTheCurrentLanguageOnlyLogsTheRequest) {
    Listen();
    // DE is already current, so the call ends after its request line: nothing is stored and no
    // handler runs.
    VistelLanguage::SetLanguage("DE");
    EXPECT_EQ(logs->Texts(), std::vector<std::string>{"VistelLanguage request DE"});
    EXPECT_TRUE(notified.empty());
    EXPECT_FALSE(Prefs::HasKey("vistel_language"));
}

TEST_F(VistelLanguageTest, StoredCodeIsTakenAtStartAfterARestart) {
    VistelLanguage::SetLanguage("PL");
    Restart();
    // Restart puts the code in memory back to German but leaves the preference, which the
    // component reads below.
    EXPECT_EQ(VistelLanguage::Language(), "DE");

    UseConfig(kOffersDEENPL);
    Listen();
    // Drops the lines that SetLanguage("PL") wrote before the restart, as the log has to be empty
    // at the end.
    logs->Clear();
    AddLanguageComponent();
    EXPECT_EQ(VistelLanguage::Language(), "DE") << "taken when the component first runs, not when it is made";
    Step();
    EXPECT_EQ(VistelLanguage::Language(), "PL");
    // Taken as it is: no request, no notification.
    EXPECT_TRUE(notified.empty());
    EXPECT_TRUE(logs->Texts().empty());
}

// One row of the start check. A stored code is replaced only when a configuration is ready, offers
// at least one language and does not list that exact code; if one of these fails, the code is
// taken unchecked or as valid, without a warning.
struct StartCheckCase {
    const char* name;
    const char* stored;
    const char* config;  // nullptr: no configuration loaded
    bool ready;
    const char* expected;
    bool replaced;  // warned, stored and notified
};
// Found by the test framework through the type's namespace, so a failing row is reported by its
// name and not as raw bytes.
void PrintTo(const StartCheckCase& c, std::ostream* os) { *os << c.name; }

class VistelLanguageStartCheck : public VistelLanguageTest,
                                 public ::testing::WithParamInterface<StartCheckCase> {};

TEST_P(VistelLanguageStartCheck, StoredCodeAgainstOfferedLanguages) {
    const StartCheckCase& c = GetParam();
    // Preference, configuration and listener are in place before the Step, because the check runs
    // in the component's first frame.
    Prefs::SetString("vistel_language", c.stored);
    if (c.config) UseConfig(c.config, c.ready);
    Listen();

    AddLanguageComponent();
    Step();

    EXPECT_EQ(VistelLanguage::Language(), c.expected);
    // Built for each row, but demanded only where the code is replaced, for example "FR" stored
    // with EN offered first.
    const std::string warning = std::string("VistelLanguage pref language invalid : ") + c.stored + ", using " + c.expected;
    if (c.replaced) {
        EXPECT_TRUE(logs->Has(LogType::Warning, warning));
        EXPECT_EQ(notified, std::vector<std::string>{c.expected});
        EXPECT_EQ(Prefs::GetString("vistel_language"), c.expected);
    } else {
        EXPECT_TRUE(logs->Texts(LogType::Warning).empty());
        EXPECT_TRUE(notified.empty());
        // A code that is kept stays stored as it was, even one like FR that could not be checked
        // for want of a ready configuration.
        EXPECT_EQ(Prefs::GetString("vistel_language"), c.stored);
    }
}

// "en" equals neither "EN" nor "DE", so it counts as not offered and gives way to the first entry,
// EN; no case conversion is involved. The lambda turns the row names into test names, so they have
// to be unique and without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, VistelLanguageStartCheck,
    ::testing::Values(
        StartCheckCase{"NotOfferedBecomesFirstOffered", "FR", kOffersENThenDE, true, "EN", true},
        StartCheckCase{"OfferedIsKept", "DE", kOffersENThenDE, true, "DE", false},
        StartCheckCase{"CaseMatters", "en", kOffersENThenDE, true, "EN", true},
        StartCheckCase{"ConfigurationNotReadyAcceptsAnyCode", "FR", kOffersENThenDE, false, "FR", false},
        StartCheckCase{"NoConfigurationAcceptsAnyCode", "FR", nullptr, false, "FR", false},
        StartCheckCase{"NothingOfferedAcceptsAnyCode", "FR", R"({"version":"4.1.2"})", true, "FR", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the flag switcher ----

class VistelLanguageSelectTest : public VistelLanguageTest {
protected:
    void SetUp() override {
        select = Object::Create("Flags")->AddComponent<VistelLanguageSelect>();
        // The first entry spells out std::pair so that the element type of the braced list can be
        // deduced; the others convert to it.
        for (auto [flag, name] : {std::pair{&select->deFlag, "DE"}, {&select->enFlag, "EN"},
                                  {&select->esFlag, "ES"}, {&select->plFlag, "PL"}})
            *flag = Object::Create(std::string("Flag") + name, select->gameObject())->AddComponent<Image>();
        select->colorOn = Color::Red();
        select->colorOff = Color{0.5f, 0.5f, 0.5f, 1};
    }
    // The codes of the flags that show colorOn.
    std::vector<std::string> LitFlags() const {
        // Collected in the fixed order DE, EN, ES, PL. Comparing with a list of one code therefore
        // checks both that its flag is lit and that the other three are not.
        std::vector<std::string> lit;
        for (auto [flag, name] : {std::pair{select->deFlag.get(), "DE"}, {select->enFlag.get(), "EN"},
                                  {select->esFlag.get(), "ES"}, {select->plFlag.get(), "PL"}})
            if (flag->color == select->colorOn) lit.push_back(name);
        return lit;
    }
    VistelLanguageSelect* select = nullptr;
};

TEST_F(VistelLanguageSelectTest, LightsTheFlagOfTheCurrentCode) {
    // AT, FR and the empty code have no flag of their own and light the German one. They follow DE
    // in the list, so that flag has to stay lit through the last three changes.
    const std::pair<const char*, const char*> cases[] = {
        {"EN", "EN"}, {"ES", "ES"}, {"PL", "PL"}, {"DE", "DE"}, {"AT", "DE"}, {"FR", "DE"}, {"", "DE"}};
    for (auto [code, flag] : cases) {
        VistelLanguage::SetLanguageDirect(code);
        // The code was set without a notification, so the switcher can notice it only when its
        // frame runs.
        Step();
        EXPECT_EQ(LitFlags(), std::vector<std::string>{flag}) << "code '" << code << "'";
    }
}

TEST_F(VistelLanguageSelectTest, RecoloursOnlyWhenTheCodeChanges) {
    Step();
    // Black is neither colorOn nor colorOff: if the switcher painted in each frame, it would be
    // gone after the next Step.
    select->enFlag->color = Color::Black();  // something else wrote it
    Step();
    EXPECT_EQ(select->enFlag->color, Color::Black());
    VistelLanguage::SetLanguageDirect("EN");
    Step();
    EXPECT_EQ(LitFlags(), std::vector<std::string>{"EN"});
}

TEST_F(VistelLanguageSelectTest, NextLanguageStepsThroughTheOfferedCodes) {
    UseConfig(kOffersDEENPL);
    std::vector<std::string> seen;
    // From DE at index 0 the steps go to EN at 1, PL at 2, back round to DE at 0, and to EN again.
    for (int i = 0; i < 4; ++i) {
        select->NextLanguage();
        seen.push_back(VistelLanguage::Language());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"EN", "PL", "DE", "EN"}));
    // The step goes through the storing change, so the choice survives a restart.
    EXPECT_EQ(Prefs::GetString("vistel_language"), "EN");

    // FR is not in the list and so has no successor; the step goes to the first offered code, DE.
    VistelLanguage::SetLanguageDirect("FR");
    select->NextLanguage();
    EXPECT_EQ(VistelLanguage::Language(), "DE");
}

TEST_F(VistelLanguageSelectTest, NextLanguageWithoutOfferedCodesKeepsTheCode) {
    UseConfig(R"({"version":"4.1.2"})");
    VistelLanguage::SetLanguageDirect("EN");
    select->NextLanguage();
    EXPECT_EQ(VistelLanguage::Language(), "EN");
    // First the list of offered codes was empty, now there is no configuration object at all; both
    // have to leave the code alone.
    VistelAssetLoader::config.reset();
    select->NextLanguage();
    EXPECT_EQ(VistelLanguage::Language(), "EN");
}

// ---- the buttons ----

TEST_F(VistelLanguageTest, FirstRunButtonSetsTheLanguageThenMovesTheLoaderOn) {
    Listen();
    auto* button = Object::Create("LangEN")->AddComponent<VistelLanguageButtonInit>();
    button->language = "EN";
    // Without a loader (a scene tested on its own) only the language changes.
    button->OnSelectLang();
    EXPECT_EQ(VistelLanguage::Language(), "EN");
    EXPECT_FALSE(logs->HasSubstring("Language init done"));

    // The instance exists as soon as the component is added, without a Step. Had it stayed null,
    // the press below would repeat the case without a loader, hence the assertion.
    Object::Create("Loader")->AddComponent<VistelAssetLoader>();
    ASSERT_NE(VistelAssetLoader::Instance(), nullptr);
    button->language = "ES";
    button->OnSelectLang();
    EXPECT_EQ(Prefs::GetString("vistel_language"), "ES");
    EXPECT_EQ(notified, (std::vector<std::string>{"EN", "ES"}));
    const auto texts = logs->Texts();
    // Gives the position of a line, or texts.size() when it is absent. A missing loader line would
    // therefore pass the first comparison below, which is why the second one requires it to be in
    // the log.
    auto at = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) - texts.begin(); };
    EXPECT_LT(at("VistelLanguage using ES"), at("VistelAssetLoader : Language init done..."));
    EXPECT_LT(at("VistelAssetLoader : Language init done..."), std::ptrdiff_t(texts.size()));
}

// The overlay's buttons open and close the loader's language screen through the
// application controller, portrait while it is open; opened by the welcome screen
// (no controller has opened it), choosing a language closes the loader's screen alone.
TEST_F(VistelLanguageTest, OverlayButtonsReachTheApplicationController) {
    auto* open = Object::Create("Open")->AddComponent<VistelLanguageButtonOpenPref>();
    auto* edit = Object::Create("LangEN")->AddComponent<VistelLanguageButtonEdit>();
    edit->language = "EN";
    Step();
    // Without a controller ShowLang only warns. Choosing a language still changes the code, and
    // its warning concerns nothing but the screen it cannot close.
    open->ShowLang();
    edit->OnSelectLang();
    EXPECT_EQ(VistelLanguage::Language(), "EN");
    EXPECT_EQ(logs->Texts(LogType::Warning),
              (std::vector<std::string>{
                  "VistelLanguageButtonOpenPref.ShowLang: no application controller to show the language screen",
                  "VistelLanguageButtonOpenPref: no language screen to close"}));

    // The loader with its language screen, and a controller (neither needs a frame here).
    Object* screen = Object::Create("LanguageEdit");
    Object::Create("Screen", screen)->AddComponent<CanvasGroup>();
    auto* fade = screen->AddComponent<CanvasGroupFade>();
    // Wired by hand, since no scene is loaded here to fill in the group that the fade works on.
    fade->m_group = screen->transform().GetChild(0)->gameObject()->GetComponent<CanvasGroup>();
    // Starts hidden, so that the fade being visible after ShowLang is a real change.
    fade->Hide();
    auto* loader = Object::Create("Loader")->AddComponent<VistelAssetLoader>();
    loader->langEditCanvasFade = fade;
    auto* control = Object::Create("Control")->AddComponent<VistelControl>();
    // Starts in landscape, so that both the switch to portrait and the return to the earlier
    // orientation can be seen.
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    logs->Clear();

    open->ShowLang();
    EXPECT_TRUE(logs->Has("VistelControl.ShowLang"));
    EXPECT_TRUE(logs->Has("Show Loader Cache"));
    EXPECT_FALSE(fade->Hidden());
    EXPECT_TRUE(control->IsLangVisible());
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    // A code other than the current EN, so that this press changes the language as well as closing
    // the screen.
    edit->language = "PL";
    edit->OnSelectLang();
    EXPECT_EQ(VistelLanguage::Language(), "PL");
    EXPECT_TRUE(logs->Has("VistelControl.HideLang"));
    EXPECT_TRUE(logs->Has("Hide Loader Cache"));
    EXPECT_TRUE(fade->Hidden());
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft) << "the orientation from before";

    // Opened from the welcome screen: the controller is not involved.
    loader->ShowLangEdit();
    // Without this the HideLang and cache lines of the first round would still be found below.
    logs->Clear();
    edit->language = "ES";
    edit->OnSelectLang();
    EXPECT_TRUE(fade->Hidden());
    EXPECT_FALSE(logs->HasSubstring("VistelControl.HideLang"));
    EXPECT_FALSE(logs->HasSubstring("Loader Cache"));
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
}

TEST_F(VistelLanguageTest, OverlayButtonsFollowTheLanguage) {
    // Two distinct sprites shared by both buttons; the checks compare pointers, so their content
    // does not matter.
    auto on = std::make_shared<Sprite>();
    auto off = std::make_shared<Sprite>();
    auto makeButton = [&](const char* code) {
        Object* o = Object::Create(std::string("Lang") + code);
        auto* b = o->AddComponent<VistelLanguageButtonEdit>();
        b->language = code;
        b->buttonImage = o->AddComponent<Image>();
        b->text = Object::Create("Label", o)->AddComponent<Text>();
        b->onSprite = on;
        b->offSprite = off;
        b->onColor = Color::Red();
        b->offColor = Color::Black();
        return b;
    };
    auto* de = makeButton("DE");
    auto* en = makeButton("EN");
    Step();
    EXPECT_EQ(de->buttonImage->sprite, on);
    EXPECT_EQ(de->text->color, Color::Red());
    EXPECT_EQ(en->buttonImage->sprite, off);
    EXPECT_EQ(en->text->color, Color::Black());

    // Pressed through its button's stored call, as the overlay scene wires it.
    auto* press = en->gameObject()->AddComponent<Button>();
    // The method is given by name, so renaming OnSelectLang means changing this string too.
    press->onClickCalls.push_back(StoredCall::To(en, "OnSelectLang"));
    ASSERT_TRUE(press->Press());
    EXPECT_EQ(VistelLanguage::Language(), "EN");
    EXPECT_EQ(de->buttonImage->sprite, off) << "updated by the notification, not a frame later";
    EXPECT_EQ(de->text->color, Color::Black());
    EXPECT_EQ(en->buttonImage->sprite, on);

    // A switched-off button catches up when it is switched on again.
    en->gameObject()->SetActive(false);
    // Changed silently and while the button is off, so only switching it on can bring it up to
    // date. No Step follows, so the update has to happen within SetActive.
    VistelLanguage::SetLanguageDirect("DE");
    en->gameObject()->SetActive(true);
    EXPECT_EQ(en->buttonImage->sprite, off);

    // A destroyed button leaves the notification list.
    const size_t before = VistelLanguage::OnLanguageChanged.Count();
    Destroy(de->gameObject());
    // The count is read after a frame, which gives the destruction time to take effect.
    Step();
    EXPECT_EQ(VistelLanguage::OnLanguageChanged.Count(), before - 1);
    // PL belongs to neither button, so en stays off; the notification has to get through with the
    // destroyed button gone from the list.
    VistelLanguage::SetLanguage("PL");
    EXPECT_EQ(en->buttonImage->sprite, off);
}

TEST_F(VistelLanguageTest, PreferenceButtonsColourTheirImageEachFrame) {
    // Image and button are added before the preference component, which finds them on its own
    // object; its button field is not set here.
    auto makeButton = [&](const char* code) {
        Object* o = Object::Create(std::string("Pref") + code);
        o->AddComponent<Image>();
        o->AddComponent<Button>();
        auto* p = o->AddComponent<VistelLanguageButtonPref>();
        p->language = code;
        p->colorOn = Color::Red();
        p->colorOff = Color::Black();
        return p;
    };
    auto* de = makeButton("DE");
    auto* pl = makeButton("PL");
    Step();
    EXPECT_EQ(de->button.get(), de->GetComponent<Button>()) << "takes the button on its own object";
    EXPECT_EQ(de->GetComponent<Image>()->color, Color::Red());
    EXPECT_EQ(pl->GetComponent<Image>()->color, Color::Black());

    pl->OnSelectLang();
    EXPECT_EQ(Prefs::GetString("vistel_language"), "PL");
    // These buttons are coloured by their own frame, so the press shows only after a Step, unlike
    // the overlay buttons, which the notification updates.
    Step();
    EXPECT_EQ(de->GetComponent<Image>()->color, Color::Black());
    EXPECT_EQ(pl->GetComponent<Image>()->color, Color::Red());
}

}  // namespace
}  // namespace vistel
