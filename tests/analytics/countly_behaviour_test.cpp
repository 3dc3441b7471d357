// The client's pieces without a session: entry forms, the query encoding, redaction,
// the device identifier and the buffer file.

#include <regex>

#include "analytics/countly_fixture.h"

namespace vistel::test {
namespace {

using CountlyUnitTest = CountlyTest;

const std::regex kGuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");

// The fixed start of an event entry: Prefix("d", 5) gives device_id=d&timestamp=5&. Comparing
// whole strings against it also pins the order of the parameters.
std::string Prefix(const std::string& id, int64_t ts) {
    return "device_id=" + id + "&timestamp=" + std::to_string(ts) + "&";
}

TEST_F(CountlyUnitTest, EventEntriesCarryTheDeviceTheQueueTimeAndCompactJson) {
    struct Case {
        const char* name;
        std::string key, pname, pvalue;
        std::string events;
    };
    // Segmentation appears only when name and value are both non-empty. Quotes and braces stay raw
    // in the queue and are escaped when the address is built, but an & inside a key is escaped
    // here already, since a later pass over the whole query could not tell it from a delimiter.
    const Case cases[] = {
        {"plain", "product-list", "", "", R"([{"key":"product-list","count":1}])"},
        {"segmented", "product-select-tv", "color", "red",
         R"([{"key":"product-select-tv","count":1,"segmentation":{"color":"red"}}])"},
        {"name without value", "k", "color", "", R"([{"key":"k","count":1}])"},
        {"value without name", "k", "", "red", R"([{"key":"k","count":1}])"},
        // A stray quote or backslash cannot break the array out of its JSON form.
        {"escaped", "a\"b\\c", "p", "v\"", R"([{"key":"a\"b\\c","count":1,"segmentation":{"p":"v\""}}])"},
        // Characters that mean something in a query are escaped within the value.
        {"query characters", "a&b+c#d%e", "", "", R"([{"key":"a%26b%2Bc%23d%25e","count":1}])"},
    };
    auto* c = MakeClient();
    const std::string id = CountlyBehaviour::GetDeviceId();
    for (const auto& tc : cases) {
        // Each entry gets its own time, so a stamp taken when the client was made, or reused from
        // the entry before, would not match. The expected value is read from g_fakeNow because the
        // fixture does not reset that clock between tests.
        AdvanceClock(7);
        c->SendEvent(tc.key, tc.pname, tc.pvalue);
        ASSERT_FALSE(c->QueueEntries().empty());
        EXPECT_EQ(c->QueueEntries().back(), Prefix(id, g_fakeNow) + "events=" + tc.events) << tc.name;
    }
    EXPECT_FALSE(c->HasSession());
    EXPECT_FALSE(c->SenderRunning()) << "consent is off: nothing is sent";
}

TEST_F(CountlyUnitTest, QueryEncodingKeepsWhatAQueryMayHoldAndEscapesTheRest) {
    struct Case {
        const char* name;
        std::string in, out;
    };
    // The input is a whole query, so & and = pass through. A percent sign followed by two
    // hexadecimal digits counts as an escape and is kept, so %2B does not turn into %252B; with
    // fewer digits, as in %4, the sign itself becomes %25. Bytes outside ASCII are escaped one at
    // a time.
    const Case cases[] = {
        {"unreserved and delimiters", "a=1&b=x-y.z_~!$'()*+,;:@/?", "a=1&b=x-y.z_~!$'()*+,;:@/?"},
        {"json", R"(m={"_os":"Linux"})", "m=%7B%22_os%22:%22Linux%22%7D"},
        {"array", R"(e=[{"k":1}])", "e=%5B%7B%22k%22:1%7D%5D"},
        {"blank, hash, backslash, pipe", "a b#c\\d|e", "a%20b%23c%5Cd%7Ce"},
        {"escape kept", "a%2Bb%7e", "a%2Bb%7e"},
        {"lone percent", "100%", "100%25"},
        {"percent with one digit", "%4", "%254"},
        {"percent with no hex", "%zz", "%25zz"},
        {"utf-8 bytes", "\xc3\xa4", "%C3%A4"},
        {"controls", std::string("a\tb\x01", 4), "a%09b%01"},
    };
    for (const auto& c : cases) EXPECT_EQ(CountlyBehaviour::EncodeQuery(c.in), c.out) << c.name;
}

TEST_F(CountlyUnitTest, RedactHidesTheKeyValueAndTheKeyWhereverItIs) {
    const std::string key = kAppKey;
    struct Case {
        const char* name;
        std::string in, out;
    };
    // Two rules are at work: whatever follows app_key= up to the next & is replaced, even when it
    // is empty or some other value, and the key itself is replaced at each place it occurs,
    // outside a query as well.
    const Case cases[] = {
        {"address", "https://h/i?app_key=" + key + "&device_id=d", "https://h/i?app_key=***&device_id=d"},
        {"key last", "https://h/i?app_key=" + key, "https://h/i?app_key=***"},
        {"other value", "https://h/i?app_key=abc&x=1", "https://h/i?app_key=***&x=1"},
        {"empty value", "https://h/i?app_key=&x=1", "https://h/i?app_key=***&x=1"},
        {"key quoted in a failure", "bad URL: " + key + " and " + key, "bad URL: *** and ***"},
        {"nothing to hide", "no key here", "no key here"},
    };
    for (const auto& c : cases) EXPECT_EQ(CountlyBehaviour::Redact(c.in), c.out) << c.name;
}

TEST_F(CountlyUnitTest, AddressIsHostEndpointKeyAndTheEncodedEntry) {
    // The key goes in ahead of the entry, and the entry passes through the query encoding: braces,
    // brackets and quotes turn into escapes while colons, commas, & and = stay.
    EXPECT_EQ(CountlyBehaviour::AddressFor(R"(device_id=d&timestamp=5&events=[{"key":"k","count":1}])"),
              "https://" + receiver->Host() + "/i?app_key=" + kAppKey +
                  "&device_id=d&timestamp=5&events=%5B%7B%22key%22:%22k%22,%22count%22:1%7D%5D");
}

TEST_F(CountlyUnitTest, OperatingSystemSplitsAtTheFirstBlank) {
    struct Case {
        const char* in;
        const char* os;
        const char* version;
    };
    // Only the first blank splits, so later ones stay in the version. Without a blank the whole
    // text is the system and the version is empty.
    const Case cases[] = {
        {"Linux 6.1.0-13-amd64", "Linux", "6.1.0-13-amd64"},
        {"Android OS 14 / API-34", "Android", "OS 14 / API-34"},
        {"Plan9", "Plan9", ""},
        {"", "", ""},
        {"Trailing ", "Trailing", ""},
    };
    for (const auto& c : cases) {
        auto [os, version] = CountlyBehaviour::SplitOperatingSystem(c.in);
        EXPECT_EQ(os, c.os) << c.in;
        EXPECT_EQ(version, c.version) << c.in;
    }
}

TEST_F(CountlyUnitTest, DeviceIdIsAGuidStoredOnceAndStableAcrossRestarts) {
    const std::string first = CountlyBehaviour::GetDeviceId();
    EXPECT_TRUE(std::regex_match(first, kGuid)) << first;
    // Index 14 is the first digit of the third group: 8 digits, a dash, 4 digits and a dash come
    // before it.
    EXPECT_EQ(first[14], '4') << "a random (version 4) identifier";
    EXPECT_EQ(Prefs::GetString("countly_device_id"), first);
    EXPECT_EQ(CountlyBehaviour::GetDeviceId(), first);

    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(PrefsPath()));
    EXPECT_EQ(CountlyBehaviour::GetDeviceId(), first) << "the same after a restart";

    Prefs::Close();
    // A copy of the identifier held in memory would pass the reopening above; a different store
    // shows that the value comes from the store.
    ASSERT_TRUE(Prefs::Open(dir + "/other.db"));
    const std::string fresh = CountlyBehaviour::GetDeviceId();
    EXPECT_TRUE(std::regex_match(fresh, kGuid)) << fresh;
    EXPECT_NE(fresh, first) << "another installation gets its own";
}

TEST_F(CountlyUnitTest, LoadBufferReplacesTheQueueWithTheFileLinesInOrder) {
    // Splitting at the line breaks also yields empty pieces, which must not become entries: six
    // pieces, three of them kept.
    ASSERT_TRUE(Files::WriteAtomic(BufferPath(), "a=1\n\nb=2\nc=3\n\n"));
    auto* c = MakeClient();
    c->SendEvent("queued-while-off");
    logs->Clear();
    c->LoadBuffer();
    EXPECT_EQ(c->QueueEntries(), (std::vector<std::string>{"a=1", "b=2", "c=3"}));
    EXPECT_TRUE(logs->Has(LogType::Warning, "CountlyBehaviour.LoadBuffer: current buffer is not empty"));
    EXPECT_TRUE(logs->Has(LogType::Log, "CountlyBehaviour.LoadBuffer: 3 entries"));
}

TEST_F(CountlyUnitTest, LoadBufferWithoutAFileLogsAndKeepsTheQueue) {
    auto* c = MakeClient();
    c->SendEvent("kept");
    const auto before = c->QueueEntries();
    logs->Clear();
    c->LoadBuffer();
    EXPECT_EQ(c->QueueEntries(), before);
    const auto errors = logs->Texts(LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("CountlyBehaviour.LoadBuffer: ", 0), 0u) << errors[0];
    EXPECT_TRUE(logs->Has(LogType::Log, "CountlyBehaviour.LoadBuffer: 1 entries"));
}

TEST_F(CountlyUnitTest, SaveBufferWritesOneEntryPerLineAndReadsBackTheSame) {
    auto* c = MakeClient();
    c->SendEvent("one");
    c->SendEvent("two", "p", "v");
    // A raw line break would split this entry in two on reading, because a line break is what
    // separates entries in the file; it is stored as %0A.
    c->EnqueueApiCall("odd=line\nbreak");
    const auto entries = c->QueueEntries();
    c->SaveBuffer();
    EXPECT_TRUE(logs->Has(LogType::Log, "CountlyBehaviour.SaveBuffer: 3 entries"));
    EXPECT_EQ(ReadBuffer(), entries[0] + "\n" + entries[1] + "\n" + entries[2]);
    EXPECT_EQ(entries[2].substr(entries[2].find("odd")), "odd=line%0Abreak") << "an entry stays one line";

    auto* reader = MakeClient("Reader");
    reader->LoadBuffer();
    EXPECT_EQ(reader->QueueEntries(), entries);
}

TEST_F(CountlyUnitTest, SaveBufferFailureIsLoggedAsAnError) {
    auto* c = MakeClient();
    // A folder at the target path makes the write fail for root as well, which removing write
    // permission would not.
    ASSERT_TRUE(Files::MakeDirs(BufferPath()));  // a folder where the file should go
    c->SendEvent("x");
    c->SaveBuffer();
    const auto errors = logs->Texts(LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("CountlyBehaviour.SaveBuffer: ", 0), 0u) << errors[0];
}

}  // namespace
}  // namespace vistel::test
