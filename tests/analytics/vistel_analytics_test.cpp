// Application events: the slug rules and what each event operation queues.

#include "analytics/vistel_analytics.h"

#include <functional>

#include "analytics/countly_fixture.h"

namespace vistel::test {
namespace {

// Puts the events component next to a Countly client and reads back what it queues. Consent is
// never given here, so no sender takes entries away and the queue can be read at any moment. The
// operations are static and reach the client through the component's shared state, so a test has
// to wire the two and run one frame before it sends.
class VistelAnalyticsTest : public CountlyTest {
protected:
    void TearDown() override {
        VistelAnalytics::ResetStatics();
        CountlyTest::TearDown();
    }
    // A client and the events component pointing at it, past their first frame.
    CountlyBehaviour* Wire() {
        auto* client = MakeClient();
        auto* events = client->gameObject()->AddComponent<VistelAnalytics>();
        // Has to be set before the step below, because the component takes its client over in its
        // first frame.
        events->countly = client;
        Step();
        return client;
    }
    // The event keys in the client's queue.
    static std::vector<std::string> Keys(const CountlyBehaviour& c) {
        std::vector<std::string> out;
        for (auto& e : c.QueueEntries()) {
            const auto at = e.find("events=[{\"key\":\"");
            if (at == std::string::npos) continue;
            // 16 is the length of the text searched for above. The key runs from there to the next
            // quote, so events=[{"key":"product-list","count":1}] gives product-list. Slugs hold
            // no quotes, so the first one found ends the key. Entries of other kinds are skipped.
            const auto from = at + 16;
            out.push_back(e.substr(from, e.find('"', from) - from));
        }
        return out;
    }
};

TEST_F(VistelAnalyticsTest, SlugIsLowerCaseWithEveryOtherCharacterAsAHyphen) {
    struct Case {
        const char* in;
        const char* slug;
    };
    // Characters count as code points, not bytes: in the "Café" row the é, the blank, the ü and
    // the ß give one hyphen each, hence caf--gr--. The stray byte row is written as two literals
    // because the b of "byte" is a hexadecimal digit and would otherwise become part of the
    // escape.
    const Case cases[] = {
        {"product.select.Demo Item", "product-select-demo-item"},
        {"product.feature.tv.2", "product-feature-tv-2"},
        {"welcome.legal.button", "welcome-legal-button"},
        {"a  \t b", "a-b"},                         // a run of white space is one hyphen
        {"a--b", "a--b"},                           // hyphens stay as they are
        {"a..b", "a--b"},                           // each other character is one hyphen
        {"Caf\xc3\xa9 Gr\xc3\xbc\xc3\x9f", "caf--gr--"},  // accented letters too, one each
        {"\xc3\x84pfel", "-pfel"},                  // capital umlaut: lower case is still not a-z
        {"\xc4\xb0stanbul", "istanbul"},            // dotted capital I lowers to i
        {"5\xe2\x80\xafkg", "5-kg"},                // narrow no-break space is white space
        {"emoji\xf0\x9f\x98\x80!", "emoji--"},      // one code point, one hyphen
        {"bad\xff" "byte", "bad-byte"},             // a stray byte is one character
        {" lead and trail ", "-lead-and-trail-"},   // the blanks became hyphens before the trim
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(VistelAnalytics::GenerateSlug(c.in), c.slug) << c.in;
}

TEST_F(VistelAnalyticsTest, EachOperationLogsAndQueuesExactlyOneEvent) {
    struct Case {
        const char* name;
        std::function<void()> send;
        const char* eventName;
        const char* key;
    };
    // The logged name keeps its capitals and blanks, and only the queued key is a slug. An empty
    // colour is allowed: "product.design.tv." keeps its last dot, which becomes the closing hyphen
    // of "product-design-tv-".
    const Case cases[] = {
        {"open store", [] { VistelAnalytics::SendOpenStore(); }, "welcome.app.update", "welcome-app-update"},
        {"welcome", [] { VistelAnalytics::SendWelcomeButton(); }, "welcome.legal.button", "welcome-legal-button"},
        {"list", [] { VistelAnalytics::SendListProducts(); }, "product.list", "product-list"},
        {"compare", [] { VistelAnalytics::SendCompare("TV A vs B"); }, "compare.TV A vs B", "compare-tv-a-vs-b"},
        {"extra info", [] { VistelAnalytics::SendExtraInfo("Energy"); }, "extra.info.Energy", "extra-info-energy"},
        {"mde", [] { VistelAnalytics::SendLoadMDE("Home"); }, "mde.select.Home", "mde-select-home"},
        {"product", [] { VistelAnalytics::SendLoadProduct("Demo Item"); }, "product.select.Demo Item",
         "product-select-demo-item"},
        {"design", [] { VistelAnalytics::SendProductDesign("tv", "Red"); }, "product.design.tv.Red", "product-design-tv-red"},
        {"design without colour", [] { VistelAnalytics::SendProductDesign("tv", ""); }, "product.design.tv.",
         "product-design-tv-"},
        {"feature", [] { VistelAnalytics::SendProductFeature("tv", "2"); }, "product.feature.tv.2", "product-feature-tv-2"},
        {"video", [] { VistelAnalytics::SendProductVideo("tv", "Intro"); }, "product.video.tv.Intro",
         "product-video-tv-intro"},
    };
    auto* client = Wire();
    for (const auto& c : cases) {
        // One client serves all the cases and its queue keeps growing, so each case is measured
        // against the count just before it.
        const auto before = Keys(*client).size();
        logs->Clear();
        c.send();
        const auto keys = Keys(*client);
        ASSERT_EQ(keys.size(), before + 1) << c.name;
        EXPECT_EQ(keys.back(), c.key) << c.name;
        // Comparing the whole log, cleared before the call, also rules out any second line.
        EXPECT_EQ(logs->Texts(), std::vector<std::string>{std::string("VistelAnalytics event ") + c.eventName}) << c.name;
    }
}

TEST_F(VistelAnalyticsTest, AnEmptyNameSendsNothingAndSaysWhichOperation) {
    struct Case {
        std::function<void()> send;
        const char* error;
    };
    // The operations with two arguments get a filled second one, so the error can only come from
    // the empty first.
    const Case cases[] = {
        {[] { VistelAnalytics::SendCompare(""); }, "SendCompare name required"},
        {[] { VistelAnalytics::SendExtraInfo(""); }, "SendExtraInfo name required"},
        {[] { VistelAnalytics::SendLoadMDE(""); }, "SendLoadMDE name required"},
        {[] { VistelAnalytics::SendLoadProduct(""); }, "SendLoadProduct name required"},
        {[] { VistelAnalytics::SendProductDesign("", "red"); }, "SendProductDesign name required"},
        {[] { VistelAnalytics::SendProductFeature("", "1"); }, "SendProductFeature name required"},
        {[] { VistelAnalytics::SendProductVideo("", "v"); }, "SendProductVideo name required"},
    };
    auto* client = Wire();
    for (const auto& c : cases) {
        logs->Clear();
        c.send();
        // The list proves that this is the only line; the check after it adds that it was logged
        // as an error.
        EXPECT_EQ(logs->Texts(), std::vector<std::string>{c.error});
        EXPECT_TRUE(logs->Has(LogType::Error, c.error));
    }
    EXPECT_TRUE(client->QueueEntries().empty());
}

TEST_F(VistelAnalyticsTest, TheClientIsTakenWhenTheComponentFirstRuns) {
    auto* client = MakeClient();
    auto* events = client->gameObject()->AddComponent<VistelAnalytics>();
    events->countly = client;
    // The event is lost, not kept for later: after the step the queue holds only the one sent
    // then.
    VistelAnalytics::SendListProducts();  // before its first frame: no client yet
    EXPECT_TRUE(logs->Has(LogType::Error, "VistelAnalytics.SendEvent: no analytics client"));
    EXPECT_TRUE(client->QueueEntries().empty());
    Step();
    VistelAnalytics::SendListProducts();
    EXPECT_EQ(Keys(*client), std::vector<std::string>{"product-list"});

    // Calls the operation by its name with the string as its argument, the way a button in the
    // interface would.
    client->gameObject()->SendMessage("SendLoadProduct", std::string("Demo Item"));
    EXPECT_EQ(Keys(*client).back(), "product-select-demo-item") << "callable from a button";
}

}  // namespace
}  // namespace vistel::test
