// Sessions against a real Countly receiver on 127.0.0.1: what arrives, in which order,
// and what survives a pause, an unreachable or failing server and a consent change.

#include <fstream>

#include "analytics/countly_fixture.h"
#include "platform/device/device_info.h"
#include "platform/json/json_writer.h"

namespace vistel::test {
namespace {

using Kinds = std::vector<std::string>;

// Ties a Countly client to a receiver on the local machine and to a device model that the test
// chooses. Tests usually open a session with StartedClient, queue entries, then compare the
// receiver, the client's queue and the buffer file. The sender works in its own thread, so its
// results are waited for; only what the client does within the call is checked directly.
class CountlySessionTest : public CountlyTest {
protected:
    void SetUp() override {
        CountlyTest::SetUp();
        SetModel("Vistel Test Rig 7");
    }
    void TearDown() override {
        DeviceInfo::ResetStatics();
        CountlyTest::TearDown();
    }
    void SetModel(const std::string& model) {
        const std::string path = dir + "/product_name";
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // DeviceInfo is given the path. Truncating lets a test call SetModel again and leave no
        // rest of the longer first name. ExpectedMetrics holds no line break, so the one written
        // here must not reach the metrics.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << model << "\n";
        DeviceInfo::SetDmiProductNamePath(path);
    }
    // A client that has had its first run, with consent given: its session is open.
    CountlyBehaviour* StartedClient() {
        auto* c = MakeClient();
        Step();
        c->SetIsEnabled(true);
        EXPECT_TRUE(c->HasSession());
        return c;
    }
    std::vector<std::string> BufferLines() const {
        std::vector<std::string> out;
        std::string text = ReadBuffer(), line;
        // The loop goes one past the last character, so a final line without a line break is still
        // collected. Empty lines are dropped: "a\n\nb" gives two lines and an empty file gives
        // none, which is what lets callers compare the result directly with the queue.
        for (size_t at = 0; at <= text.size(); ++at) {
            if (at == text.size() || text[at] == '\n') {
                if (!line.empty()) out.push_back(line);
                line.clear();
            } else {
                line += text[at];
            }
        }
        return out;
    }
    // Built as text rather than parsed, so a comparison also fixes the order of the keys and the
    // absence of blanks. The system name goes through the client's own SplitOperatingSystem, so a
    // wrong split would not show up here.
    static std::string ExpectedMetrics(const std::string& model) {
        auto [os, version] = CountlyBehaviour::SplitOperatingSystem(DeviceInfo::OperatingSystem());
        return "{\"_os\":" + JsonWriter::Quote(os) + ",\"_os_version\":" + JsonWriter::Quote(version) +
               ",\"_app_version\":\"4.1.2\",\"_device\":" + JsonWriter::Quote(model) + ",\"_carrier\":\"\"}";
    }
};

TEST_F(CountlySessionTest, SessionSendsBeginHeartbeatsAndEndWithTheirExactParameters) {
    // The clock is a fake that only AdvanceClock moves in this test; steps leave it alone. That is
    // why exact time stamps can be expected, t0 for the begin and t0 + 61 for the heartbeat.
    const int64_t t0 = g_fakeNow;
    auto* c = StartedClient();
    EXPECT_EQ(CountlyBehaviour::RunningSenders(), 1);
    ASSERT_TRUE(receiver->WaitForReceived(1));
    const auto begin = receiver->Received()[0];
    const std::string id = Prefs::GetString("countly_device_id");
    using Params = std::vector<std::pair<std::string, std::string>>;
    // Comparing the whole list of pairs checks the order and that there is no further parameter,
    // which single lookups by name would miss.
    EXPECT_EQ(begin.params, (Params{{"app_key", kAppKey},
                                    {"device_id", id},
                                    {"timestamp", std::to_string(t0)},
                                    {"begin_session", "1"},
                                    {"metrics", ExpectedMetrics("Vistel Test Rig 7")}}));
    // The JSON travels percent-encoded: nothing a query may not hold is sent raw.
    EXPECT_EQ(begin.target.find_first_of("\"{} []\\"), std::string::npos) << begin.target;
    EXPECT_FALSE(logs->HasSubstring("CountlyBehaviour.GetMetrics")) << "no telephony is not an error";

    AdvanceClock(60);
    Step();
    // A heartbeat that had already been sent would escape this look at the queue, but it would
    // still turn up below as a second request with the wrong time stamp.
    for (auto& e : c->QueueEntries())
        EXPECT_EQ(e.find("session_duration"), std::string::npos) << "60 s is not more than the interval";
    AdvanceClock(1);
    Step();
    ASSERT_TRUE(receiver->WaitForReceived(2));
    // The heartbeat comes 61 s after the begin and reports 60, the interval, not the time that
    // really passed.
    EXPECT_EQ(receiver->Received()[1].Param("session_duration"), "60");
    EXPECT_EQ(receiver->Received()[1].Param("timestamp"), std::to_string(t0 + 61));
    // Neither this step nor the one 5 s later may add a heartbeat: the count starts again at the
    // last one. The list of kinds below would otherwise hold three durations.
    Step();
    AdvanceClock(5);
    Step();

    c->SetIsEnabled(false);  // the session lasted 5 s more: still reported as 60
    EXPECT_FALSE(c->HasSession());
    ASSERT_TRUE(receiver->WaitForReceived(4));
    // The fourth request can arrive before the sender has finished its work on the buffer file.
    // Waiting for its end makes the sender count and the empty file below dependable.
    EXPECT_TRUE(WaitFor([&] { return !c->SenderRunning(); }));
    EXPECT_EQ(CountlyBehaviour::RunningSenders(), 0);
    const auto got = receiver->Received();
    EXPECT_EQ(receiver->ReceivedKinds(), (Kinds{"begin_session", "session_duration", "session_duration", "end_session"}));
    EXPECT_EQ(got[2].Param("session_duration"), "60");
    EXPECT_EQ(got[3].Param("end_session"), "1");
    for (auto& r : got) EXPECT_EQ(r.Param("device_id"), id);
    // Requests counts every attempt, Received only those that were accepted, so equal numbers mean
    // that no entry needed a second try.
    EXPECT_EQ(receiver->Requests().size(), 4u) << "every entry sent once";
    EXPECT_EQ(ReadBuffer(), "") << "after the last entry the buffer is written empty";
}

TEST_F(CountlySessionTest, MetricsWithQueryCharactersArriveWhole) {
    // Firmware names hold all sorts: "+" would arrive as a blank, "&" and "#" would cut the
    // query, "%41" would be decoded into another text.
    const std::string model = "Standard PC (Q35 + ICH9, 2009) #2 & 100%41 \"ok\" caf\xc3\xa9";
    // Replaces the model from SetUp and has to come before the client starts, because
    // begin_session already carries the metrics.
    SetModel(model);
    StartedClient();
    ASSERT_TRUE(receiver->WaitForReceived(1));
    EXPECT_EQ(receiver->Received()[0].Param("metrics"), ExpectedMetrics(model));
}

TEST_F(CountlySessionTest, EventsArriveAsCompactJsonWithOptionalSegmentation) {
    auto* c = StartedClient();
    c->SendEvent("product-list");
    c->SendEvent("product-design-tv-red", "design", "red");
    ASSERT_TRUE(receiver->WaitForReceived(3));
    // Index 0 is the begin_session entry, so the two events stand at 1 and 2.
    const auto got = receiver->Received();
    EXPECT_EQ(got[1].Param("events"), R"([{"key":"product-list","count":1}])");
    EXPECT_EQ(got[2].Param("events"), R"([{"key":"product-design-tv-red","count":1,"segmentation":{"design":"red"}}])");
}

TEST_F(CountlySessionTest, ConsentOffQueuesButSendsNothingAndConsentOnSendsItInTheNewSession) {
    auto* c = MakeClient();
    Step();
    c->SendEvent("welcome-legal-button");
    // A few more frames give a sender the chance to start wrongly before its absence is checked.
    Steps(4);
    EXPECT_FALSE(c->HasSession());
    EXPECT_FALSE(c->SenderRunning()) << "no sender while consent is off";
    EXPECT_EQ(c->QueueEntries().size(), 1u);
    EXPECT_TRUE(receiver->Requests().empty());

    c->SetIsEnabled(true);  // no buffer file yet: the queued event stays and goes first
    EXPECT_TRUE(logs->Has(LogType::Log, "CountlyBehaviour.IsEnabled: set True"));
    EXPECT_TRUE(logs->Has(LogType::Warning, "CountlyBehaviour.StartSession: start new session"));
    ASSERT_TRUE(receiver->WaitForReceived(2));
    EXPECT_EQ(receiver->ReceivedKinds(), (Kinds{"events", "begin_session"}));
}

TEST_F(CountlySessionTest, ConsentOnWithABufferFileReplacesWhatWasQueuedWhileOff) {
    const std::string saved = "device_id=d0&timestamp=1600000000&events=" +
                              CountlyBehaviour::EncodeQuery(R"([{"key":"saved","count":1}])");
    ASSERT_TRUE(Files::WriteAtomic(BufferPath(), saved + "\n"));
    auto* c = MakeClient();
    Step();
    // Queued before consent, this event would go out ahead of begin_session if it were kept. The
    // exact list of kinds below shows that loading the file has replaced it.
    c->SendEvent("dropped");
    c->SetIsEnabled(true);
    ASSERT_TRUE(receiver->WaitForReceived(2));
    const auto got = receiver->Received();
    EXPECT_EQ(receiver->ReceivedKinds(), (Kinds{"events", "begin_session"}));
    EXPECT_EQ(got[0].Param("events"), R"([{"key":"saved","count":1}])");
    EXPECT_EQ(got[0].Param("timestamp"), "1600000000") << "sent with its own time stamp";
}

TEST_F(CountlySessionTest, PauseWhileUnreachableSavesEveryEntryAndResumeSendsThemBeforeTheNewSession) {
    auto* c = StartedClient();
    ASSERT_TRUE(receiver->WaitForReceived(1));
    receiver->Stop();
    const int64_t queuedAt = g_fakeNow;
    c->SendEvent("product-list");
    engine.ApplicationPause(true);
    EXPECT_FALSE(c->HasSession());
    // With the receiver stopped the sender cannot deliver anything; the file is read only after it
    // has ended, when nobody writes to it any more.
    ASSERT_TRUE(WaitFor([&] { return !c->SenderRunning(); }));

    const auto lines = BufferLines();
    ASSERT_EQ(lines.size(), 3u) << ReadBuffer();
    const std::string prefix = "device_id=" + Prefs::GetString("countly_device_id") + "&timestamp=" + std::to_string(queuedAt) + "&";
    // Stored lines hold the JSON as it is and carry no app_key: the key is part of the request,
    // not of the entry.
    EXPECT_EQ(lines[0], prefix + "events=" + R"([{"key":"product-list","count":1}])");
    // No time has passed since the session began, and the closing entry reports 60 all the same.
    EXPECT_EQ(lines[1], prefix + "session_duration=60");
    EXPECT_EQ(lines[2], prefix + "end_session=1");
    EXPECT_TRUE(c->QueueEntries().empty());

    ASSERT_TRUE(receiver->Restart());
    // Moves the clock so that old and new entries can be told apart: if the event was queued at
    // 1000, the three saved entries keep 1000 and the new begin_session gets 1100.
    AdvanceClock(100);
    engine.ApplicationPause(false);
    EXPECT_TRUE(c->HasSession());
    ASSERT_TRUE(receiver->WaitForReceived(5));
    EXPECT_EQ(receiver->ReceivedKinds(),
              (Kinds{"begin_session", "events", "session_duration", "end_session", "begin_session"}));
    const auto got = receiver->Received();
    EXPECT_EQ(got[2].Param("timestamp"), std::to_string(queuedAt)) << "stamped when queued";
    EXPECT_EQ(got[4].Param("timestamp"), std::to_string(queuedAt + 100));
}

TEST_F(CountlySessionTest, FailingServerKeepsTheQueueBlockedAndRetriedInOrder) {
    // Set before the client starts, so that the very first entry is the one that fails.
    receiver->FailWith(500);
    auto* c = StartedClient();
    ASSERT_TRUE(receiver->WaitForRequests(3));
    c->SendEvent("behind");
    // Counting from here makes sure that three more attempts happen while the event is already
    // waiting behind the failing entry. Without it the test could pass on attempts made before the
    // event was queued.
    const size_t seen = receiver->Requests().size();
    ASSERT_TRUE(receiver->WaitForRequests(seen + 3));
    const auto failed = receiver->Requests();
    for (auto& r : failed) {
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.Kind(), "begin_session") << "the failing entry blocks the one behind it";
        EXPECT_EQ(r.Param("timestamp"), failed[0].Param("timestamp")) << "the same entry again";
    }
    EXPECT_EQ(c->QueueEntries().size(), 2u);
    EXPECT_TRUE(c->HasSession());
    EXPECT_TRUE(logs->HasSubstring(" : HTTP error (500)"));

    receiver->Recover();
    ASSERT_TRUE(receiver->WaitForReceived(2));
    EXPECT_EQ(receiver->ReceivedKinds(), (Kinds{"begin_session", "events"}));
    EXPECT_TRUE(WaitFor([&] { return c->QueueEntries().empty(); }));
}

// A server that takes a request in but answers after more than a second has it counted
// once: the client waits for an answer that has started, instead of sending it again.
TEST_F(CountlySessionTest, ASlowServerReceivesEachEntryOnce) {
    receiver->Stall(1500);
    auto* c = StartedClient();
    c->SendEvent("slow-tap");
    // Two entries at 1.5 s each need about 3 s, hence a limit of its own.
    ASSERT_TRUE(WaitFor([&] { return c->QueueEntries().empty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(receiver->ReceivedKinds(), (Kinds{"begin_session", "events"}));
    EXPECT_EQ(receiver->Requests().size(), 2u) << "nothing was sent twice";
    EXPECT_FALSE(logs->HasSubstring("Timeout"));
}

// While a session is open, the buffer file follows the queue: what is queued is in it at
// once, what has been sent leaves it.
TEST_F(CountlySessionTest, DuringASessionTheBufferFileIsTheQueue) {
    auto* c = StartedClient();
    ASSERT_TRUE(receiver->WaitForReceived(1));
    // The sender takes an entry off the queue, then writes the file: both, a moment apart.
    ASSERT_TRUE(WaitFor([&] { return c->QueueEntries().empty() && BufferLines().empty(); })) << ReadBuffer();
    receiver->Stop();
    c->SendEvent("offline-tap");
    // The two reads are safe to compare only because the receiver is stopped: the entry cannot
    // leave the queue between them.
    EXPECT_EQ(BufferLines(), c->QueueEntries()) << "written through when queued";
    ASSERT_EQ(BufferLines().size(), 1u);
    EXPECT_NE(BufferLines()[0].find(R"(events=[{"key":"offline-tap","count":1}])"), std::string::npos);
    ASSERT_TRUE(receiver->Restart());
    ASSERT_TRUE(receiver->WaitForReceived(2));
    ASSERT_TRUE(WaitFor([&] { return c->QueueEntries().empty(); }));
    EXPECT_TRUE(WaitFor([&] { return BufferLines().empty(); })) << "and gone once sent";
}

TEST_F(CountlySessionTest, ApplicationKeyNeverAppearsInALogLine) {
    auto* c = StartedClient();
    c->SendEvent("product-list");
    ASSERT_TRUE(receiver->WaitForReceived(2));
    receiver->Stop();
    c->SendEvent("while-down");
    // Consent is withdrawn only after an attempt for this event has been logged, so the lines
    // searched below include a failure. Brackets, braces and quotes are encoded in the address,
    // colons and commas are not.
    ASSERT_TRUE(WaitFor([&] { return logs->HasSubstring("events=%5B%7B%22key%22:%22while-down%22"); }));
    c->SetIsEnabled(false);
    ASSERT_TRUE(WaitFor([&] { return !c->SenderRunning(); }));

    const std::string line = "CountlyBehaviour.SendApiCall: https://" + receiver->Host() + "/i?app_key=***&device_id=" +
                             Prefs::GetString("countly_device_id") + "&timestamp=" + std::to_string(g_fakeNow) +
                             "&events=%5B%7B%22key%22:%22product-list%22,%22count%22:1%7D%5D : OK";
    EXPECT_TRUE(logs->Has(LogType::Log, line)) << line;
    // Without this flag the search for the key would also pass if failures never logged an address
    // at all.
    bool failureLogged = false;
    for (auto& l : logs->Lines()) {
        EXPECT_EQ(l.text.find(kAppKey), std::string::npos) << l.text;
        if (l.type == LogType::Error && l.text.find("app_key=***") != std::string::npos) failureLogged = true;
    }
    EXPECT_TRUE(failureLogged) << "the failures name the address too, without the key";
}

// One way to close a session and open it again. The two steps are plain function pointers, so the
// lambdas given for them must not capture anything; warning is the exact line that reopening has
// to log.
struct DrainCase {
    const char* name;
    void (*close)(CountlyBehaviour&, Engine&);
    void (*reopen)(CountlyBehaviour&, Engine&);
    const char* warning;
};

// GoogleTest finds this by its name and prints the case with it instead of the raw bytes of the
// struct.
void PrintTo(const DrainCase& c, std::ostream* os) { *os << c.name; }

class CountlyDrainTest : public CountlySessionTest, public ::testing::WithParamInterface<DrainCase> {};

TEST_P(CountlyDrainTest, ANewSessionWaitsForThePreviousSenderToDrain) {
    const DrainCase& tc = GetParam();
    auto* c = StartedClient();
    ASSERT_TRUE(receiver->WaitForReceived(1));
    // Set only after begin_session is in, so just the closing entries are slowed. Two answers of
    // 250 ms keep the sender busy for about half a second, long enough for reopen to meet it still
    // running.
    receiver->Stall(250);  // each of the two closing entries takes a while to be answered
    tc.close(*c, engine);
    ASSERT_TRUE(c->SenderRunning());
    // Blocks until the old sender has ended, which is why the list of kinds can be compared right
    // after it without waiting.
    tc.reopen(*c, engine);
    EXPECT_TRUE(logs->Has(LogType::Warning, tc.warning));
    // Waited for: the old session's end is in before the new one has begun.
    EXPECT_EQ(receiver->ReceivedKinds(), (Kinds{"begin_session", "session_duration", "end_session"}));
    EXPECT_TRUE(c->HasSession());
    receiver->Recover();
    ASSERT_TRUE(receiver->WaitForReceived(4));
    EXPECT_EQ(receiver->ReceivedKinds().back(), "begin_session");
    EXPECT_EQ(receiver->Requests().size(), 4u);
}

// The last argument turns the case name into the test name, as in
// Reopen/CountlyDrainTest.ANewSessionWaitsForThePreviousSenderToDrain/Consent. Names must be
// unique and free of blanks and hyphens.
INSTANTIATE_TEST_SUITE_P(
    Reopen, CountlyDrainTest,
    ::testing::Values(
        DrainCase{"Consent", [](CountlyBehaviour& c, Engine&) { c.SetIsEnabled(false); },
                  [](CountlyBehaviour& c, Engine&) { c.SetIsEnabled(true); },
                  "CountlyBehaviour.IsEnabled: previous apiCaller thread still running, waiting"},
        DrainCase{"PauseResume", [](CountlyBehaviour&, Engine& e) { e.ApplicationPause(true); },
                  [](CountlyBehaviour&, Engine& e) { e.ApplicationPause(false); },
                  "CountlyBehaviour.OnApplicationPause: previous apiCaller thread still running, waiting"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistel::test
