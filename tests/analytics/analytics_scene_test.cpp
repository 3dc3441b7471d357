// The analytics components as a scene document holds them: registered by name, their
// fields and references read, and a toggle's stored call reaching the consent switch.

#include "analytics/analytics_components.h"
#include "analytics/countly_opt_out.h"
#include "analytics/vistel_analytics.h"

#include "analytics/countly_fixture.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_document.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace vistel::test {
namespace {

// Ids stand on components (2, 3) and on objects (10 to 13), and a `$ref` may name either:
// btnToggles refers to object 12, yet the field ends up holding its Toggle. The references to 10
// to 13 come before those objects, so a reader that resolved each one on sight would find nothing.
constexpr const char* kDocument = R"({
  "version": 1,
  "objects": [
    { "name": "Analytics", "components": [
        { "type": "CountlyBehaviour", "id": 2 },
        { "type": "VistelAnalytics", "fields": { "countly": { "$ref": 2 } } } ] },
    { "name": "Welcome", "components": [
        { "type": "CountlyOptOut", "id": 3, "fields": {
            "countly": { "$ref": 2 },
            "firstTimeRoots": [ { "$ref": 10 } ],
            "continueRoots": [ { "$ref": 11 } ],
            "OptedInText": "legal.optedin",
            "btnToggles": [ { "$ref": 12 } ],
            "btnTexts": [ { "$ref": 13 } ] } } ],
      "children": [
        { "name": "First", "id": 10 },
        { "name": "Continue", "id": 11 },
        { "name": "Toggle", "id": 12, "components": [
            { "type": "Toggle", "fields": { "onValueChanged": [
                { "target": { "$ref": 3 }, "method": "SetConsent", "argKind": 5 } ] } } ] },
        { "name": "Caption", "id": 13, "components": [ { "type": "Text" } ] } ] }
  ]
})";

class AnalyticsSceneTest : public CountlyTest {
protected:
    // Toggle and Text are registered too, because kDocument names them as component types next to
    // the analytics ones.
    void SetUp() override {
        CountlyTest::SetUp();
        ComponentRegistry::Register<Toggle>();
        ComponentRegistry::Register<Text>();
        RegisterAnalyticsComponents();
    }
    // The registry is emptied last, after the base class has destroyed the objects read from the
    // documents.
    void TearDown() override {
        VistelAnalytics::ResetStatics();
        CountlyTest::TearDown();
        ComponentRegistry::ResetStatics();
    }
};

TEST_F(AnalyticsSceneTest, TheStartUpSceneCanHoldTheClientItsEventsAndTheConsent) {
    for (const char* type : {"CountlyBehaviour", "VistelAnalytics", "CountlyOptOut"})
        EXPECT_TRUE(ComponentRegistry::Contains(type)) << type;

    auto roots = SceneDocument::Read(kDocument);
    ASSERT_TRUE(roots) << roots.error();
    // The roots go into `objects` before the next assertion: a failed ASSERT returns at once, and
    // TearDown destroys only what is listed there.
    for (Object* o : *roots) objects.emplace_back(o);
    Object* analytics = (*roots)[0];
    Object* welcome = (*roots)[1];
    auto* client = analytics->GetComponent<CountlyBehaviour>();
    auto* events = analytics->GetComponent<VistelAnalytics>();
    auto* consent = welcome->GetComponent<CountlyOptOut>();
    ASSERT_TRUE(client && events && consent);
    EXPECT_EQ(events->countly.get(), client);
    EXPECT_EQ(consent->countly.get(), client);
    EXPECT_EQ(consent->OptedInText, "legal.optedin");
    EXPECT_EQ(consent->OptedOutText, "Press to opt in.") << "left out: the code's default";
    ASSERT_EQ(consent->btnToggles.size(), 1u);
    ASSERT_EQ(consent->btnTexts.size(), 1u);
    EXPECT_TRUE(consent->inited) << "consent restored when the document switched it on";

    Step();
    // Static, so no component is passed; the entry still has to land in the queue of the client
    // wired by the document. Consent is off here, which holds back sending but not queueing.
    VistelAnalytics::SendWelcomeButton();
    ASSERT_FALSE(client->QueueEntries().empty());
    EXPECT_NE(client->QueueEntries().back().find("welcome-legal-button"), std::string::npos);

    consent->btnToggles[0]->SetIsOn(true);  // the user switches consent on
    EXPECT_TRUE(client->IsEnabled());
    EXPECT_EQ(Prefs::GetInt("CountlyOptOut", -1), 1);
    // Two requests, in queue order: the event queued before consent was given, then the start of
    // the session that consent opened.
    ASSERT_TRUE(receiver->WaitForReceived(2));
    EXPECT_EQ(receiver->ReceivedKinds(), (std::vector<std::string>{"events", "begin_session"}));
}

TEST_F(AnalyticsSceneTest, ConsentPlacedBeforeTheClientStillOpensTheSessionItRestores) {
    Prefs::SetInt("CountlyOptOut", 1);
    // The consent comes first and refers forward to id 2, so it wakes while the client has not
    // woken yet.
    auto roots = SceneDocument::Read(R"({
      "version": 1,
      "objects": [
        { "name": "Welcome", "components": [ { "type": "CountlyOptOut", "fields": { "countly": { "$ref": 2 } } } ] },
        { "name": "Analytics", "components": [ { "type": "CountlyBehaviour", "id": 2 } ] } ]
    })");
    ASSERT_TRUE(roots) << roots.error();
    for (Object* o : *roots) objects.emplace_back(o);
    auto* client = (*roots)[1]->GetComponent<CountlyBehaviour>();
    EXPECT_TRUE(client->HasSession()) << "woken first, the consent opened the session";
    EXPECT_EQ(client->BufferFilename(), BufferPath());
    ASSERT_TRUE(receiver->WaitForReceived(1));
    Step();
    client->SetIsEnabled(false);
    // Once the sender has stopped, the receiver's list and the buffer file no longer change;
    // checking earlier could miss end_session.
    ASSERT_TRUE(WaitFor([&] { return !client->SenderRunning(); }));
    EXPECT_EQ(receiver->ReceivedKinds(), (std::vector<std::string>{"begin_session", "session_duration", "end_session"}));
    // ReadBuffer returns a marker text for a missing file, so an empty result means the file is
    // there with no entries left.
    EXPECT_EQ(ReadBuffer(), "");
}

}  // namespace
}  // namespace vistel::test
