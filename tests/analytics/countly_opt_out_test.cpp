// Consent: restored from the store, offered on the first run, shown in toggles and captions,
// stored on every change, and driving the client's sessions.

#include "analytics/countly_opt_out.h"

#include "analytics/countly_fixture.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "platform/ui/stored_call.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace vistel::test {
namespace {

class CountlyOptOutTest : public CountlyTest {
protected:
    // The base class destroys the components first; only then is the configuration dropped, so the
    // next test starts with none ready.
    void TearDown() override {
        CountlyTest::TearDown();
        VistelAssetLoader::ResetStatics();
    }

    // A client and a consent component wired to one toggle and one caption, with the
    // screens of the first and later runs; switched on once wired, as a scene document does,
    // unless `inactive`.
    void Build(bool inactive = false) {
        client = MakeClient();
        Object* screen = Object::Create("Consent");
        objects.emplace_back(screen);
        // Off before the component is added, so that its first enabling, which restores the stored
        // consent, comes only after client, toggle and caption are wired.
        screen->SetActive(false);
        first = Object::Create("FirstRun", screen);
        later = Object::Create("Continue", screen);
        toggle = Object::Create("Toggle", screen)->AddComponent<Toggle>();
        toggle->onValueChanged.Add([this](bool) { ++notified; });
        caption = Object::Create("Caption", screen)->AddComponent<Text>();
        caption->text = "caption";
        optOut = screen->AddComponent<CountlyOptOut>();
        optOut->countly = client;
        optOut->firstTimeRoots = {first};
        optOut->continueRoots = {later};
        optOut->btnToggles = {toggle};
        optOut->btnTexts = {caption};
        if (!inactive) Enable();
    }
    // Until now the component had no chance to restore anything: enable it.
    void Enable() { optOut->gameObject()->SetActive(true); }

    // Sets the loader's static state as it is after a finished load. The optional string list has
    // to be created before anything can be added to it.
    static void ConfigWithStrings(std::vector<std::pair<std::string, std::string>> strings) {
        auto config = std::make_shared<VistelConfig>();
        config->strings.emplace();
        for (auto& [key, value] : strings) {
            VistelString s;
            s.key = key;
            s.value = value;
            config->strings->push_back(s);
        }
        VistelAssetLoader::config = config;
        VistelAssetLoader::configReady = true;
    }

    int CountLines(std::string_view text) const { return logs->Count(text); }

    // Plain pointers that own nothing: they dangle once the objects are destroyed, until the next
    // Build sets them again.
    CountlyBehaviour* client = nullptr;
    CountlyOptOut* optOut = nullptr;
    Object* first = nullptr;
    Object* later = nullptr;
    Toggle* toggle = nullptr;
    Text* caption = nullptr;
    int notified = 0;
};

TEST_F(CountlyOptOutTest, StoredConsentIsRestoredOnceWhenFirstEnabled) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        bool enabled;
    };
    // Only a stored 1 counts as consent; a missing key, 0 and another number such as 2 leave the
    // client off.
    const Case cases[] = {
        {"fresh installation", std::nullopt, false},
        {"withheld", 0, false},
        {"given", 1, true},
        {"other number", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The store outlives each round, and the round before left its flipped value in it.
        Prefs::DeleteKey("CountlyOptOut");
        if (c.stored) Prefs::SetInt("CountlyOptOut", *c.stored);
        logs->Clear();
        Build(/*inactive=*/true);
        // The toggle starts in the opposite state, so the check of isOn below holds only if the
        // component has set it.
        toggle->SetIsOnWithoutNotify(!c.enabled);
        Enable();
        EXPECT_EQ(client->IsEnabled(), c.enabled);
        EXPECT_EQ(client->HasSession(), c.enabled) << "consent opens a session at once";
        EXPECT_TRUE(optOut->inited);
        EXPECT_TRUE(logs->Has(LogType::Warning, std::string("CountlyOptOut.init: ") + (c.enabled ? "True" : "False")));
        EXPECT_TRUE(logs->Has(LogType::Warning, std::string("CountlyOptOut.IsEnabled: ") + (c.enabled ? "True" : "False")));
        EXPECT_EQ(toggle->isOn(), c.enabled);
        EXPECT_EQ(notified, 0) << "the toggle shows the state without telling anyone";

        // Later refreshes show the state but never restore again.
        Prefs::SetInt("CountlyOptOut", c.enabled ? 0 : 1);
        // The stored value is now the opposite of the state, so a second restore would show: with
        // 1 stored at first, it would read 0 and switch the client off.
        optOut->UpdateButtonText();
        EXPECT_EQ(client->IsEnabled(), c.enabled);
        EXPECT_EQ(logs->Count(std::string("CountlyOptOut.init: ") + (c.enabled ? "True" : "False")), 1);
        // Takes the client down before the next round makes another one on the same data folder.
        // The list is emptied afterwards because this loop runs over it again without checking for
        // dead entries.
        for (auto& o : objects) DestroyImmediate(o.get());
        objects.clear();
    }
}

TEST_F(CountlyOptOutTest, SetEnabledStoresTheChoiceAndOpensOrClosesTheSession) {
    Build();
    Step();
    ASSERT_FALSE(client->IsEnabled());

    optOut->SetEnabled(true);
    EXPECT_EQ(Prefs::GetInt("CountlyOptOut", -1), 1);
    EXPECT_TRUE(client->HasSession());
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(logs->Has(LogType::Log, "CountlyOptOut.SetEnabled: True"));
    ASSERT_TRUE(receiver->WaitForReceived(1));
    EXPECT_EQ(receiver->ReceivedKinds(), (std::vector<std::string>{"begin_session"}));

    optOut->SetEnabled(false);
    EXPECT_EQ(Prefs::GetInt("CountlyOptOut", -1), 0);
    EXPECT_FALSE(client->HasSession());
    EXPECT_FALSE(toggle->isOn());
    EXPECT_TRUE(logs->Has(LogType::Log, "CountlyOptOut.SetEnabled: False"));
    // Three in all: begin_session from before, then session_duration and end_session, which arrive
    // although consent is already off.
    ASSERT_TRUE(receiver->WaitForReceived(3)) << "the session's end is still sent";
    EXPECT_EQ(receiver->ReceivedKinds(), (std::vector<std::string>{"begin_session", "session_duration", "end_session"}));
    // A notifying update would run the toggle's own calls, and a stored call to SetConsent would
    // lead straight back into the switch.
    EXPECT_EQ(notified, 0);
}

TEST_F(CountlyOptOutTest, AChoiceMadeBeforeTheScreenWasEverShownIsNotUndone) {
    // Starts from a stored 0 so that returning to the old choice on enabling would show as a
    // client that is off.
    Prefs::SetInt("CountlyOptOut", 0);
    Build(/*inactive=*/true);
    optOut->SetEnabled(true);  // e.g. the welcome screen's answer while this object is off
    Enable();
    EXPECT_TRUE(client->IsEnabled());
    EXPECT_EQ(Prefs::GetInt("CountlyOptOut", -1), 1);
}

TEST_F(CountlyOptOutTest, ATogglesStoredCallReachesTheConsentSwitch) {
    Build();
    Step();
    toggle->onValueChangedCalls.push_back(StoredCall::To(optOut, "SetConsent", MessageArg()));
    // Dynamic hands the toggle's new value to SetConsent instead of the empty argument stored with
    // the call.
    toggle->onValueChangedCalls.back().argKind = StoredCall::ArgKind::Dynamic;
    toggle->SetIsOn(true);
    EXPECT_TRUE(client->IsEnabled());
    EXPECT_TRUE(optOut->enabled()) << "the component itself stays enabled";
    EXPECT_EQ(Prefs::GetInt("CountlyOptOut", -1), 1);
}

TEST_F(CountlyOptOutTest, CaptionsTakeTheStringOfTheStateOnceTheConfigurationIsReady) {
    Build();
    Step();
    EXPECT_EQ(caption->text, "caption") << "no configuration yet";

    // The keys are the default texts themselves, and a caption names the action on offer: with
    // consent on it uses "Press to opt out.". Setting the configuration alone changes no caption;
    // the SetEnabled that follows does.
    ConfigWithStrings({{"Press to opt out.", "Zum Abmelden tippen."}, {"Press to opt in.", "Zum Anmelden tippen."}});
    optOut->SetEnabled(true);
    EXPECT_EQ(caption->text, "Zum Abmelden tippen.");
    optOut->SetEnabled(false);
    EXPECT_EQ(caption->text, "Zum Anmelden tippen.");

    optOut->OptedInText = "undefined.key";
    optOut->SetEnabled(true);
    EXPECT_EQ(caption->text, "Zum Anmelden tippen.") << "an unknown key keeps the current text";
}

TEST_F(CountlyOptOutTest, ShowFirstrunSwitchesScreensAndTheClientOffWithoutStoring) {
    Prefs::SetInt("CountlyOptOut", 1);
    Build();
    Step();
    ASSERT_TRUE(client->IsEnabled());

    // Start has hidden both screens during the Step above, so which one is active from here on is
    // ShowFirstrun's doing.
    optOut->ShowFirstrun(true);
    EXPECT_FALSE(client->IsEnabled());
    EXPECT_FALSE(client->HasSession());
    EXPECT_TRUE(first->activeSelf());
    EXPECT_FALSE(later->activeSelf());
    EXPECT_EQ(Prefs::GetInt("CountlyOptOut", -1), 1) << "nothing stored";

    optOut->ShowFirstrun(false);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_TRUE(later->activeSelf());
    EXPECT_FALSE(client->IsEnabled()) << "only the user's choice switches it back on";
}

TEST_F(CountlyOptOutTest, FirstRunHidesBothScreensAndRefreshesAfterTheFrameThatFoundTheConfiguration) {
    Build();
    // Each refresh logs this line, so counting it counts refreshes: 1 after enabling, still 1
    // through four waiting frames and the frame that finds the configuration, 2 one frame later
    // and no more after that.
    const std::string refreshed = "CountlyOptOut.IsEnabled: False";
    ASSERT_EQ(CountLines(refreshed), 1) << "OnEnable refreshed once";
    Step();  // Start: screens off, first check (not ready), wait for the end of the frame
    EXPECT_FALSE(first->activeSelf());
    EXPECT_FALSE(later->activeSelf());
    Steps(3);
    EXPECT_EQ(CountLines(refreshed), 1) << "still waiting for the configuration";

    ConfigWithStrings({{"Press to opt in.", "Zum Anmelden tippen."}});
    // Consent is off, so the toggle now shows the wrong state on purpose; it flips back only when
    // the refresh happens.
    toggle->SetIsOnWithoutNotify(true);
    Step();  // this frame's end finds it ready and waits once more
    EXPECT_EQ(CountLines(refreshed), 1);
    EXPECT_TRUE(toggle->isOn());
    Step();  // after that wait: toggles and captions
    EXPECT_EQ(CountLines(refreshed), 2);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(caption->text, "Zum Anmelden tippen.");
    Steps(3);
    EXPECT_EQ(CountLines(refreshed), 2) << "the routine has ended";
    EXPECT_EQ(notified, 0);
}

}  // namespace
}  // namespace vistel::test
