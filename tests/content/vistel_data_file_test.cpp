// The file cache against a real TLS server on 127.0.0.1: cache checks, the download thread's
// status rules and log texts, stamps, refused names, and interrupted downloads.
#include "content/vistel_data_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "content/vistel_asset_loader.h"
#include "content/vistel_data_list.h"
#include "content/vistel_password_modal.h"
#include "devserver/dev_server.h"
#include "platform/device/network.h"
#include "platform/json/json_reader.h"
#include "platform/net/http_client.h"
#include "platform/store/files.h"
#include "platform/store/prefs.h"
#include "support/log_capture.h"

// POSIX leaves the declaration of environ to the program. It stands outside the namespaces so that
// it names the C library's variable; the test that spawns a child copies the environment from it.
extern char** environ;

namespace vistel {
namespace {

namespace fs = std::filesystem;
using devserver::DevServer;
using devserver::Reply;
using test::LogCapture;
using namespace std::chrono_literals;

// Test content that can be computed again for comparison. Byte i is i * 31 + seed * 7 + i / 4096,
// cut to 8 bits: with seed 1 byte 0 is 7, byte 1 is 38 and byte 4096 is 8. Without the i / 4096
// term the bytes would repeat every 256, and a block of 4096 written at the wrong offset would go
// unnoticed. Neighbouring seeds differ at every position.
std::string Pattern(size_t n, int seed = 1) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 31 + size_t(seed) * 7 + i / 4096) & 0xFF);
    return s;
}

// Polls a condition that another thread brings about. The condition is tested before the clock, so
// it runs at least once, and one that came true during the last sleep still counts even if the
// deadline has passed by then. The steady clock keeps a change of the system time from shortening
// or stretching the wait.
bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds deadline = 20s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

std::string MakeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "vistel-datafile-XXXXXX").string();
    // mkdtemp writes the chosen letters over the six X in place, so it needs the string's own
    // writable buffer. On failure the result is an empty string, which SetUp checks for.
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

// Gives each test a cache folder, a TLS server and a log capture of its own. The classes under
// test keep their settings in statics that outlive a test, so whatever a test changes there has to
// be undone in TearDown.
class VistelDataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        logs = LogCapture::Install(false);
        dataDir = MakeTempDir();
        ASSERT_FALSE(dataDir.empty());
        // The cache path ends in a slash. The files themselves land in the subfolder "vistel", as
        // the folder listings in the tests show, and it is created here before a download needs
        // it.
        VistelAssetLoader::localCachePath = dataDir + "/";
        ASSERT_TRUE(Files::MakeDirs(VistelAssetLoader::LocalDataRoot()));
        Network::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        // A pause of 5 ms between attempts keeps the tests that go through several retries short.
        VistelDataFile::SetRetryPauseMs(5);
        StartServer({});
    }
    void TearDown() override {
        // Downloads have to end before anything else is torn down: their threads still use the
        // server, the settings, the log and the data folder that the next lines take away.
        EXPECT_TRUE(VistelDataFile::AbortDownloads());
        VistelDataFile::ResetStatics();
        server.reset();
        VistelAssetLoader::ResetStatics();
        VistelPasswordModal::ResetStatics();
        HttpClient::ResetStatics();
        Network::ResetStatics();
        logs->Uninstall();
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail a test that has passed.
        fs::remove_all(dataDir, ec);
    }
    // Replaces the running server and points the client at the new one: its CA file becomes the
    // trusted one and its port the content host. A test that needs other options calls this again
    // before Listed, because Listed puts its content on whatever server is current.
    void StartServer(devserver::Options options) {
        server.reset();
        auto s = DevServer::Start(std::move(options));
        ASSERT_TRUE(s) << s.error();
        server = std::move(*s);
        HttpClient::SetCaFile(server->CaFile());
        VistelAssetLoader::SetContentHost("127.0.0.1:" + std::to_string(server->port()));
    }
    // A listed file served at /2/prod/<name> with `content`.
    std::shared_ptr<VistelDataFile> Listed(const std::string& name, const std::string& content) {
        auto f = std::make_shared<VistelDataFile>();
        f->filename = name;
        f->slug = "slug-" + name;
        f->path = "prod/" + name;
        // The size is what a download's length is checked against, so it has to match the content
        // exactly.
        f->size = uint32_t(content.size());
        // The two stamps are the same for every listed file. Two records made with the same name
        // and content therefore stand for the same version of it, which the tests with two records
        // rely on.
        f->checksum = 1234;
        f->updated_at = 5678;
        server->Put("/2/prod/" + name, content);
        return f;
    }
    // The key under which the server counts requests and keeps scripted replies: the path
    // "prod/f.bin" gives "/2/prod/f.bin".
    std::string ServedPath(const VistelDataFile& f) const { return "/2/" + std::string(f.path); }
    // A file that cannot be read yields a marker text instead of an empty string, so one
    // comparison covers both content and absence, and an empty file is not mistaken for a missing
    // one.
    static std::string Read(const std::string& path) {
        auto r = Files::ReadAll(path);
        return r ? *r : std::string("<missing>");
    }
    // Every entry of the data folder, relative to it.
    std::vector<std::string> DataFolderEntries() const {
        std::vector<std::string> out;
        // Folders are listed too, so an empty cache reads as just "vistel". Temporary files show
        // up as well, which lets an exact comparison prove that a download left none behind. The
        // order of a directory walk is unspecified, hence the sort.
        for (auto& e : fs::recursive_directory_iterator(dataDir)) out.push_back(fs::relative(e.path(), dataDir).string());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::shared_ptr<LogCapture> logs;
    std::string dataDir;
    std::unique_ptr<DevServer> server;
};

// ---- the status rules ----

TEST_F(VistelDataFileTest, StatusRulesOfTheDownloadThread) {
    // One case of the table. The scripted replies are used up in order and the plain file follows,
    // so a case that is retried to success makes one request more than its script is long: two 429
    // replies give three requests.
    struct Row {
        const char* name;
        std::vector<Reply> script;  // then the plain file
        bool cached;
        const char* errorText;  // the final failure's text, or null
        int requests;
        std::vector<std::pair<LogType, std::string>> lines;  // must all appear ({url} expanded)
        std::vector<std::string> absent;                      // substrings that must not appear
    };
    const std::string err = "VistelDataFile.DownloadThread: ";
    // Failures that lead to "abort" or "retrying" are logged under this second prefix. Rows that
    // list "Zyrsync" as absent thereby check that no such line was written, as for a 200 or a 429.
    const std::string odd = "ZyrsyncDatafile.DownloadThread: ";
    // The rules shown here: 401, 403 and a 400 whose error code is 12 end the download after one
    // request. A 400 with another code, a 429 and a 5xx are tried again. A code that is not a
    // number counts as 0 and so falls under the retried ones.
    const std::vector<Row> rows = {
        {"200", {}, true, nullptr, 1, {{LogType::Log, err + "downloading slug-f.bin from {url}, try 1"}, {LogType::Log, err + "[200]"}}, {"Zyrsync"}},
        {"401 is final", {Reply::Status(401)}, false, "Error downloading f.bin: [401]", 1,
         {{LogType::Error, err + "HTTP error (401) Unauthorized"}, {LogType::Log, err + "[401]"}, {LogType::Error, odd + "error [401]; abort"}}, {"try 2"}},
        {"403 is final", {Reply::Status(403)}, false, "Error downloading f.bin: [403]", 1,
         {{LogType::Error, odd + "error [403]; abort"}}, {"try 2"}},
        {"400 with code 12", {Reply::XError(400, "12")}, false, "Error downloading f.bin: [400] 12", 1,
         {{LogType::Log, err + "[400] 12"}, {LogType::Error, odd + "error [400] 12; abort"}}, {"try 2"}},
        {"400 with code 12 and a text", {Reply::XError(400, "12 text")}, false, "Error downloading f.bin: [400] 12 text", 1,
         {{LogType::Error, odd + "error [400] 12 text; abort"}}, {}},
        {"400 with code 13 is retried", {Reply::XError(400, "13")}, true, nullptr, 2,
         {{LogType::Error, odd + "error [400] 13; retrying"}, {LogType::Log, err + "downloading slug-f.bin from {url}, try 2"}}, {"abort"}},
        {"400 with code abc counts as 0", {Reply::XError(400, "abc")}, true, nullptr, 2,
         {{LogType::Error, odd + "error [400] abc; retrying"}}, {"abort"}},
        {"429 is retried without a message", {Reply::Status(429), Reply::Status(429)}, true, nullptr, 3,
         {{LogType::Log, err + "[429]"}, {LogType::Log, err + "downloading slug-f.bin from {url}, try 3"}}, {"Zyrsync"}},
        {"5xx is retried", {Reply::Status(503), Reply::Status(500)}, true, nullptr, 3,
         {{LogType::Error, odd + "error [503]; retrying"}, {LogType::Error, odd + "error [500]; retrying"}}, {"abort"}},
    };
    const std::string content = Pattern(70000);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        logs->Clear();
        // The rows share one file name and one server. Replies left over from the row before, and
        // below its local copy, have to go first, or a failing row would find a file where it
        // expects none.
        server->ClearFaults();
        auto f = Listed("f.bin", content);
        Files::Remove(f->LocalFilename());
        // The server's count runs on through all rows, so each row looks at the difference.
        const int before = server->RequestCount(ServedPath(*f));
        server->Script(ServedPath(*f), row.script);

        // With true the call returns only when the download has ended, so the state can be checked
        // without waiting, and the result tells whether the file arrived. With false it returns
        // once the download has started.
        const bool ok = f->Download(true, std::nullopt);
        EXPECT_EQ(ok, row.errorText == nullptr);
        EXPECT_EQ(f->IsCached.load(), row.cached);
        EXPECT_FALSE(f->IsLoading.load());
        EXPECT_FALSE(f->IsWaiting.load());
        EXPECT_EQ(f->PrefsNeedSaving.load(), row.cached);  // a fresh copy's stamps are due
        EXPECT_EQ(f->ErrorText(), row.errorText ? std::optional<std::string>(row.errorText) : std::nullopt);
        EXPECT_EQ(server->RequestCount(ServedPath(*f)) - before, row.requests);
        EXPECT_EQ(Read(f->LocalFilename()), row.cached ? content : "<missing>");
        if (row.cached) {
            EXPECT_EQ(f->DownloadedBytes(), content.size());
        }
        for (auto& [type, text] : row.lines) {
            std::string expanded = text;
            // The port is known only when the server runs, so the expected lines carry a
            // placeholder that is filled in here.
            if (auto at = expanded.find("{url}"); at != std::string::npos) expanded.replace(at, 5, f->DownloadUrl());
            EXPECT_TRUE(logs->Has(type, expanded)) << expanded;
        }
        for (auto& part : row.absent) EXPECT_FALSE(logs->HasSubstring(part)) << part;
        EXPECT_EQ(f->DownloadUrl(), server->Url(ServedPath(*f)));
    }
}

TEST_F(VistelDataFileTest, A404IsRetriedEverySecondWithoutEnd) {
    // Longer than the fixture's 5 ms, so that the polling below, which looks every 2 ms, can catch
    // the record during a pause.
    VistelDataFile::SetRetryPauseMs(20);
    auto f = Listed("gone.png", "x");
    // Unlike a script, this reply never runs out, so the download cannot end by success.
    server->Always(ServedPath(*f), Reply::Status(404));
    ASSERT_TRUE(f->Download(false, std::nullopt));
    // A fourth request means that three failures have already been dealt with, which is why at
    // least three "retrying" lines are expected below.
    ASSERT_TRUE(server->WaitForRequests(ServedPath(*f), 4, 20s));
    EXPECT_TRUE(f->IsLoading.load());
    EXPECT_FALSE(f->IsCached.load());
    EXPECT_FALSE(f->ErrorText());
    EXPECT_TRUE(WaitFor([&] { return logs->Count("ZyrsyncDatafile.DownloadThread: error [404]; retrying") >= 3; }));
    EXPECT_TRUE(logs->HasSubstring("gone.png, try 4"));
    // IsLoading stays set over all attempts, while IsWaiting comes on in between them, so it has
    // to be polled for.
    EXPECT_TRUE(WaitFor([&] { return f->IsWaiting.load(); }));
    // A second start while it runs does nothing.
    EXPECT_FALSE(f->Download(false, std::nullopt));
    EXPECT_FALSE(f->Download(true, std::nullopt));
    EXPECT_EQ(VistelDataFile::RunningDownloads(), 1);

    // An aborted download clears both flags but sets no error text: being stopped is not a failure
    // of the file.
    ASSERT_TRUE(VistelDataFile::AbortDownloads());
    EXPECT_FALSE(f->IsLoading.load());
    EXPECT_FALSE(f->IsWaiting.load());
    EXPECT_FALSE(f->ErrorText());
}

// Without any network a download ends after its failed attempt instead of waiting for one;
// with a network that fails (above) it goes on. Back online, the record downloads again.
TEST_F(VistelDataFileTest, WithoutANetworkAFailedAttemptEndsTheDownload) {
    const std::string noNetwork = "Error downloading gone.png: the device has no network";
    auto f = Listed("gone.png", "x");
    server->Always(ServedPath(*f), Reply::Status(404));
    ASSERT_TRUE(f->Download(false, std::nullopt));
    // The second request proves that the first 404 was retried, so the end that follows comes from
    // the change of the network and not from the status.
    ASSERT_TRUE(server->WaitForRequests(ServedPath(*f), 2, 20s));
    EXPECT_TRUE(f->IsLoading.load()) << "retried while the network is there";
    // The change happens while the download runs. The state of the network therefore has to be
    // read again after each failed attempt, not just once at the start.
    Network::SetReachability(NetworkReachability::NotReachable);
    ASSERT_TRUE(WaitFor([&] { return !f->IsLoading.load(); }));
    EXPECT_FALSE(f->IsWaiting.load());
    EXPECT_FALSE(f->IsCached.load());
    EXPECT_EQ(f->ErrorText(), noNetwork);
    EXPECT_TRUE(logs->Has(LogType::Warning, "VistelDataFile.DownloadThread: slug-gone.png is not retried: the device has no network"));
    EXPECT_EQ(VistelDataFile::RunningDownloads(), 0);

    // Started without a network: one attempt that never reaches the server, then the answer.
    auto other = Listed("other.png", "yy");
    // Counts the requests for all paths, so any contact with the server during the next download
    // would show.
    const size_t before = server->Requests().size();
    EXPECT_FALSE(other->Download(true, std::nullopt));
    EXPECT_FALSE(other->IsLoading.load());
    EXPECT_EQ(other->ErrorText(), "Error downloading other.png: the device has no network");
    EXPECT_EQ(server->Requests().size(), before);

    Network::SetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    // The same record is used again: the error of the earlier attempt must not keep it from
    // downloading.
    other->Download(true, std::nullopt);
    EXPECT_TRUE(other->IsCached.load());
    EXPECT_EQ(Read(other->LocalFilename()), "yy");
}

TEST_F(VistelDataFileTest, CachedFilesAndCachedNamesStartNothing) {
    auto f = Listed("c.json", "{}");
    // The flag is set by hand and no local file exists, so the result depends on the flag alone.
    // False means here that nothing was started; it is not a sign of failure.
    f->IsCached = true;
    EXPECT_FALSE(f->Download(false, std::nullopt));
    EXPECT_FALSE(f->Download(true, std::nullopt));
    EXPECT_EQ(server->Requests().size(), 0u);
    EXPECT_EQ(VistelDataFile::RunningDownloads(), 0);
}

TEST_F(VistelDataFileTest, BodiesOfTheWrongLengthNeverReplaceTheCachedCopy) {
    const std::string content = Pattern(300000, 2);
    auto f = Listed("b.bin", content);
    // Three broken replies, then the plain file. Against the listed 300000 bytes the first brings
    // 299990, the second 300005, and the third loses its connection after 200000, so the fourth
    // request is the first one that can be accepted.
    Reply shorter, longer, dropped;
    shorter.truncateTo = content.size() - 10;
    longer.extraBytes = 5;
    dropped.dropAfter = 200000;
    server->Script(ServedPath(*f), {shorter, longer, dropped});
    // An older copy, longer than the new one: no byte of it may survive.
    ASSERT_TRUE(Files::WriteAtomic(f->LocalFilename(), Pattern(500000, 9)));

    ASSERT_TRUE(f->Download(true, std::nullopt));
    EXPECT_TRUE(f->IsCached.load());
    EXPECT_EQ(Read(f->LocalFilename()), content);
    EXPECT_EQ(server->RequestCount(ServedPath(*f)), 4);
    const std::string mismatch = "VistelDataFile.DownloadThread: error, file size mismatch, file_size 300000 downloaded ";
    EXPECT_TRUE(logs->Has(LogType::Error, mismatch + "299990"));
    EXPECT_TRUE(logs->Has(LogType::Error, mismatch + "300005"));
    EXPECT_TRUE(logs->HasSubstring("partial file"));  // the dropped connection, logged as a read failure
    // The exact listing shows that none of the three rejected bodies left a temporary file next to
    // the copy.
    EXPECT_EQ(DataFolderEntries(), (std::vector<std::string>{"vistel", "vistel/b.bin"}));
}

TEST_F(VistelDataFileTest, AResponseTimeOutIsRetried) {
    // The first reply is held back for 5000 ms, far beyond this limit. The script has only that
    // one entry, so the second attempt gets the file at once.
    VistelDataFile::SetResponseTimeoutMs(200);
    auto f = Listed("slow.json", "{\"a\":1}");
    Reply slow;
    slow.delayMs = 5000;
    server->Script(ServedPath(*f), {slow});
    ASSERT_TRUE(f->Download(true, std::nullopt));
    EXPECT_TRUE(f->IsCached.load());
    EXPECT_TRUE(logs->Has(LogType::Error, "VistelDataFile.DownloadThread: Timeout was reached: no response within 200 ms"));
    EXPECT_TRUE(logs->Has(LogType::Error, "VistelDataFile.DownloadThread: no response"));
    EXPECT_TRUE(logs->HasSubstring("slow.json from " + f->DownloadUrl() + ", try 2"));
}

TEST_F(VistelDataFileTest, GivenCredentialsAnswerABasicChallenge) {
    // The password holds a colon, a space and a letter of two UTF-8 bytes. Basic authentication
    // splits at the first colon, so a colon in the password is allowed while one in the user name
    // would not be. The hex escape ends before the r, which is no hex digit.
    StartServer({.user = "ines", .password = "pa:ss w\xC3\xB6rd"});
    auto f = Listed("secret.png", Pattern(5000));

    // Without credentials the 401 is final, whatever the prompt holds: a download uses
    // only the credentials it is given.
    VistelPasswordModal::SetUser("ines");
    VistelPasswordModal::SetPass("pa:ss w\xC3\xB6rd");
    // The prompt's user and password are the right ones for this server, and the request is still
    // refused: nothing falls back on them when no credentials are passed.
    EXPECT_FALSE(f->Download(true, std::nullopt));
    EXPECT_EQ(f->ErrorText(), "Error downloading secret.png: [401]");

    auto g = Listed("secret2.png", Pattern(6000));
    ASSERT_TRUE(g->Download(true, HttpCredentials{"ines", "pa:ss w\xC3\xB6rd"})) << g->ErrorText().value_or("");
    EXPECT_TRUE(g->IsCached.load());
    auto records = server->Requests();
    // One request is the refused download of secret.png. The other two belong to secret2.png: the
    // client first asks without credentials and answers the 401 with a second request, all within
    // one attempt of the download.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_FALSE(records[1].hadAuthorization);  // the challenge comes first
    EXPECT_TRUE(records[2].hadAuthorization);
    EXPECT_EQ(records[2].status, 200);
    // Looks through all captured lines, those of the refused download included, for the start of
    // the password.
    for (auto& line : logs->Texts()) EXPECT_EQ(line.find("pa:ss"), std::string::npos) << line;
}

// A plain test without the fixture, as it needs neither server nor folder. It expects to start
// with no credentials set, so each test that sets some has to reset them.
TEST(VistelPasswordModalCredentials, OnlyAUserAndAPasswordTogetherCount) {
    EXPECT_FALSE(VistelPasswordModal::HasCredentials());
    VistelPasswordModal::SetUser("ines");
    EXPECT_FALSE(VistelPasswordModal::HasCredentials());
    EXPECT_EQ(VistelPasswordModal::UserInfoString(), "");
    VistelPasswordModal::SetPass("open sesame");
    EXPECT_TRUE(VistelPasswordModal::HasCredentials());
    // The header value is the Base64 form of user, colon and password. "ines:open sesame" has 16
    // bytes, which gives 24 characters with two padding signs at the end.
    EXPECT_EQ(VistelPasswordModal::UserInfoString(), "Basic aW5lczpvcGVuIHNlc2FtZQ==");
    VistelPasswordModal::ResetStatics();
    EXPECT_FALSE(VistelPasswordModal::HasCredentials());
}

TEST_F(VistelDataFileTest, AnUntrustedCertificateIsRefusedAndNothingIsWritten) {
    auto other = DevServer::Start({});
    ASSERT_TRUE(other);
    // The client now trusts the CA of the second server while downloads still go to the first, so
    // the first server's certificate cannot be verified.
    HttpClient::SetCaFile((*other)->CaFile());
    auto f = Listed("t.json", "{}");
    ASSERT_TRUE(f->Download(false, std::nullopt));
    // The line for try 2 is written only after the first attempt has failed and been judged worth
    // repeating, so everything checked below about that attempt is already in the log.
    ASSERT_TRUE(WaitFor([&] { return logs->HasSubstring("t.json from " + f->DownloadUrl() + ", try 2"); }));
    EXPECT_TRUE(logs->HasSubstring("certificate"));
    EXPECT_TRUE(logs->Has(LogType::Error, "VistelDataFile.DownloadThread: no response"));
    EXPECT_FALSE(f->IsCached.load());
    EXPECT_TRUE(f->IsLoading.load());  // a network failure: retried
    // The TLS handshake fails before a request is sent, so the server has none on record.
    EXPECT_EQ(server->Requests().size(), 0u);
    // The download would go on retrying, so it is stopped before the folder is listed.
    ASSERT_TRUE(VistelDataFile::AbortDownloads());
    EXPECT_EQ(DataFolderEntries(), (std::vector<std::string>{"vistel"}));
}

TEST_F(VistelDataFileTest, AnInvalidAddressIsAFinalFailure) {
    // Ports end at 65535, so no request can be made to this address. As another attempt could not
    // change that, the blocking call below has to return instead of retrying even though the
    // network is up.
    VistelAssetLoader::SetContentHost("127.0.0.1:99999");
    auto f = Listed("a.json", "{}");
    EXPECT_FALSE(f->Download(true, std::nullopt));
    const std::string why = "invalid address: " + f->DownloadUrl();
    EXPECT_EQ(f->ErrorText(), "Error downloading a.json: " + why);
    EXPECT_TRUE(logs->Has(LogType::Error, "VistelDataFile.DownloadThread: " + why));
    EXPECT_FALSE(f->IsLoading.load());
}

// The code is the number at the start of the header, provided a space or the end follows: "12
// quota" gives 12 and "-3 x" gives -3, but "12abc" gives 0. A missing header gives 0 too. The text
// keeps the header unchanged behind the status in brackets, whether or not a code was read from
// it.
TEST_F(VistelDataFileTest, ApiErrorHeaderCodes) {
    struct Row {
        std::optional<std::string> header;
        int32_t code;
        std::string text;
    };
    const Row rows[] = {
        {std::nullopt, 0, "[400]"}, {"12", 12, "[400] 12"}, {"12 quota", 12, "[400] 12 quota"}, {"13", 13, "[400] 13"},
        {"abc", 0, "[400] abc"},    {"12abc", 0, "[400] 12abc"}, {"-3 x", -3, "[400] -3 x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.header.value_or("(none)"));
        // This path has no file behind it. Each row scripts exactly one reply and uses it up with
        // its one request.
        server->Script("/2/h", {row.header ? Reply::XError(400, *row.header) : Reply::Status(400)});
        HttpResult got = HttpClient::Get({.url = server->Url("/2/h"), .responseTimeoutMs = 5000});
        ASSERT_TRUE(got.response) << got.error;
        EXPECT_EQ(VistelDataFile::GetApiXError(*got.response), row.code);
        EXPECT_EQ(VistelDataFile::GetApiErrorText(*got.response), row.text);
    }
}

// ---- the cache check and the stamps ----

TEST_F(VistelDataFileTest, CheckCacheCases) {
    // One case of the cache check. An empty stored stamp means that its key is not written at all,
    // which is not the same as a stored 0. The last fields are the outcome: whether the record
    // counts as cached, whether the local file survives, the byte count, the exact log lines and
    // the history.
    struct Row {
        const char* name;
        std::optional<std::string> local;  // the local copy, if any
        uint32_t size;
        std::optional<uint32_t> storedChecksum, storedUpdatedAt;
        bool online;
        bool cached;
        bool kept;
        uint64_t bytes;
        std::vector<std::string> lines;
        VistelDataFile::CacheHistory history;
    };
    using H = VistelDataFile::CacheHistory;
    const std::string five = "12345";
    // Offline, any local copy is accepted, even one of the wrong length, but its byte count stays
    // 0. Online, the size and the stored checksum must both match, and a missing checksum counts
    // as a mismatch. A missing updated_at is tolerated, whereas a different one is not. A copy
    // that fails is deleted, and the history says Changed instead of Missing because there was
    // one.
    const std::vector<Row> rows = {
        {"not in cache", std::nullopt, 5, 1234, 5678, true, false, false, 0, {"CheckCache k.bin not in cache"}, H::Missing},
        {"offline, wrong length", five, 9, std::nullopt, std::nullopt, false, true, true, 0,
         {"CheckCache k.bin offline, using cached file", "CheckCache k.bin in cache"}, H::Current},
        {"no stored checksum", five, 5, std::nullopt, 5678, true, false, false, 0, {"CheckCache k.bin removed old version"},
         H::Changed},
        {"different size", five, 10, 1234, 5678, true, false, false, 0,
         {"CheckCache k.bin has different size 5 on disk, 10 in config", "CheckCache k.bin removed old version"},
         H::Changed},
        {"different checksum", five, 5, 99, 5678, true, false, false, 0,
         {"CheckCache k.bin has different checksum", "CheckCache k.bin removed old version"}, H::Changed},
        {"checksum equal, no updated_at", five, 5, 1234, std::nullopt, true, true, true, 5, {"CheckCache k.bin in cache"},
         H::Current},
        {"both equal", five, 5, 1234, 5678, true, true, true, 5, {"CheckCache k.bin in cache"}, H::Current},
        {"different updated_at", five, 5, 1234, 1, true, false, false, 0,
         {"CheckCache k.bin has different updated_at", "CheckCache k.bin removed old version"}, H::Changed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        logs->Clear();
        // All rows share the slug "k" and with it the keys of the stamps, so a stamp left from one
        // row would change the outcome of the next.
        Prefs::DeleteAll();
        auto f = std::make_shared<VistelDataFile>();
        f->filename = "k.bin";
        f->slug = "k";
        f->size = row.size;
        f->checksum = 1234;
        f->updated_at = 5678;
        f->downloadedBytes = 0;
        Files::Remove(f->LocalFilename());
        if (row.local) {
            ASSERT_TRUE(Files::WriteAtomic(f->LocalFilename(), *row.local));
        }
        if (row.storedChecksum) VistelDataFile::SetUint(f->PrefChecksumKey(), *row.storedChecksum);
        if (row.storedUpdatedAt) VistelDataFile::SetUint(f->PrefUpdatedAtKey(), *row.storedUpdatedAt);
        // The rows that are online use the carrier network, so this also shows that mobile data
        // counts as being online.
        Network::SetReachability(row.online ? NetworkReachability::ReachableViaCarrierDataNetwork : NetworkReachability::NotReachable);

        f->CheckCache();
        EXPECT_EQ(f->IsCached.load(), row.cached);
        EXPECT_EQ(Files::Exists(f->LocalFilename()), row.kept);
        EXPECT_EQ(f->DownloadedBytes(), row.bytes);
        // Compares the whole log, so an extra line, a missing one or a different order fails the
        // row.
        EXPECT_EQ(logs->Texts(), row.lines);
        EXPECT_EQ(f->History(), row.history);
    }
}

TEST_F(VistelDataFileTest, StampsAreBase64OfFourLittleEndianBytes) {
    // Four bytes make eight Base64 characters, the last two of them padding. 0x01020304 is stored
    // lowest byte first as 04 03 02 01, which encodes to "BAMCAQ==". The fixed order keeps stored
    // stamps independent of the machine's own byte order.
    const std::pair<uint32_t, const char*> cases[] = {{0, "AAAAAA=="}, {1, "AQAAAA=="}, {0x01020304, "BAMCAQ=="}, {0xFFFFFFFF, "/////w=="}};
    for (auto [value, text] : cases) {
        VistelDataFile::SetUint("k", value);
        EXPECT_EQ(Prefs::GetString("k"), text);
        EXPECT_EQ(VistelDataFile::GetUint("k"), value);
    }
    // Longer values read their first four bytes; shorter and malformed ones read as 0.
    Prefs::SetString("k", Base64Encode(std::string("\x05\x00\x00\x00\x09", 5)));
    // The string was built with an explicit length of 5, because its zero bytes would otherwise
    // end it after the first one. The fifth byte, 9, plays no part in the result.
    EXPECT_EQ(VistelDataFile::GetUint("k"), 5u);
    // "AQA=" is valid Base64 but holds only two bytes. All three give 0, so GetUint alone cannot
    // tell a broken stamp from a stored 0.
    for (auto bad : {"AQA=", "not base64!", ""}) {
        Prefs::SetString("k", bad);
        EXPECT_EQ(VistelDataFile::GetUint("k"), 0u) << bad;
    }

    auto f = std::make_shared<VistelDataFile>();
    f->filename = "s.json";
    f->slug = "abc";
    f->checksum = 0x01020304;
    f->updated_at = 1;
    f->SavePrefs();
    // The keys are made of a fixed word and the slug, not the file name. Two records of the same
    // file with different slugs therefore have stamps of their own.
    EXPECT_EQ(Prefs::GetString("checksumabc"), "BAMCAQ==");
    EXPECT_EQ(Prefs::GetString("updated_atabc"), "AQAAAA==");
    EXPECT_TRUE(logs->Has(LogType::Log, "CheckCache s.json saved checksum"));
}

TEST_F(VistelDataFileTest, AFreshCopyCountsOnlineOnceItsStampsAreSaved) {
    using H = VistelDataFile::CacheHistory;
    // The record that downloaded a copy saves its stamps before it checks it again.
    auto kept = Listed("kept.json", "{\"v\":2}");
    ASSERT_TRUE(kept->Download(true, std::nullopt));
    EXPECT_EQ(kept->History(), H::DownloadedNew);
    // The copy is on disk but its stamps are still unsaved, which by the rules of the cache check
    // would get it deleted. This record knows that it fetched the copy itself, so the pending
    // stamps are written first and then match.
    kept->CheckCache();
    EXPECT_TRUE(kept->IsCached.load());
    EXPECT_FALSE(kept->PrefsNeedSaving.load());
    EXPECT_EQ(VistelDataFile::GetUint(kept->PrefChecksumKey()), 1234u);
    EXPECT_TRUE(Files::Exists(kept->LocalFilename()));
    EXPECT_EQ(kept->History(), H::DownloadedNew) << "a download stays in the history";

    auto f = Listed("cfg.json", "{\"v\":1}");
    EXPECT_EQ(f->History(), H::Unchecked);
    ASSERT_TRUE(f->Download(true, std::nullopt));
    // A copy that no record has saved stamps for is not trusted.
    auto unsaved = Listed("cfg.json", "{\"v\":1}");
    // This second record knows nothing of the download, and the first one never saved its stamps.
    // The check finds a file without a stored checksum and removes it.
    unsaved->CheckCache();
    EXPECT_FALSE(unsaved->IsCached.load());
    EXPECT_FALSE(Files::Exists(f->LocalFilename()));
    EXPECT_EQ(unsaved->History(), H::Changed);

    // The history remembers what the check found: a download after Changed ends as
    // DownloadedChanged, while one on a record that had found no old copy ends as DownloadedNew.
    ASSERT_TRUE(unsaved->Download(true, std::nullopt));
    unsaved->SavePrefs();
    EXPECT_EQ(unsaved->History(), H::DownloadedChanged);
    auto saved = Listed("cfg.json", "{\"v\":1}");
    saved->CheckCache();
    EXPECT_TRUE(saved->IsCached.load());
    // The seven bytes are the length of {"v":1}.
    EXPECT_EQ(saved->DownloadedBytes(), 7u);
    EXPECT_EQ(saved->History(), H::Current);
}

// ---- refused file names ----

TEST_F(VistelDataFileTest, PlainNamesAreCachedAndOthersRefusedBeforeAnyFileOperation) {
    // Dots inside a name are plain characters.
    for (const std::string name : {"a..b.png", "..a", "a..", ".hidden", "x y.json"}) {
        // Only "." and ".." as whole names have a meaning to the file system, so a check that
        // merely searched for two dots would wrongly refuse three of these.
        SCOPED_TRACE(name);
        auto f = Listed(name, "plain");
        ASSERT_TRUE(f->Download(true, std::nullopt)) << f->ErrorText().value_or("");
        EXPECT_EQ(Read(VistelAssetLoader::LocalDataRoot() + "/" + name), "plain");
    }
    // Something the refused names would reach if they were used as paths.
    ASSERT_TRUE(Files::WriteAtomic(dataDir + "/outside.txt", "keep"));
    // Covers the empty name, both kinds of slash, absolute and parent paths, the two special
    // directory names and control characters. The name with a zero byte needs its explicit length
    // of 3, or it would shrink to the harmless "a".
    const std::vector<std::string> names = {"",         "a/b.png",   "../outside.txt",        "..",    ".",
                                            "x\\y.png", "/etc/passwd", std::string("a\0b", 3), "a\nb", "tab\there",
                                            "del\x7f"};
    const int served = int(server->Requests().size());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        logs->Clear();
        auto f = std::make_shared<VistelDataFile>();
        f->filename = name;
        f->slug = "s";
        // Path and size are valid, and the server offers a matching body of four bytes. The file
        // name is thus the only possible reason for a refusal, and a download that slipped through
        // would succeed and be noticed.
        f->path = "prod/x.png";
        f->size = 4;
        server->Put("/2/prod/x.png", "evil");
        f->CheckCache();
        EXPECT_FALSE(f->IsCached.load());
        ASSERT_TRUE(f->ErrorText());
        EXPECT_EQ(f->ErrorText()->rfind("Error downloading ", 0), 0u);
        EXPECT_NE(f->ErrorText()->find("not a plain file name"), std::string::npos);
        ASSERT_EQ(logs->Texts(LogType::Error).size(), 1u);
        EXPECT_EQ(logs->Texts(LogType::Error)[0].rfind("VistelDataFile.CheckCache: refused the file name \"", 0), 0u);
        // One of the names contains a line feed. It must not reach the log as such, or the name
        // could make up a log line of its own.
        EXPECT_EQ(logs->Texts(LogType::Error)[0].find('\n'), std::string::npos) << "one line";

        // The refusal holds for both ways of starting a download, and since no thread is started
        // there is nothing to wait for afterwards.
        EXPECT_FALSE(f->Download(true, std::nullopt));
        EXPECT_FALSE(f->Download(false, std::nullopt));
        EXPECT_FALSE(f->IsLoading.load());
        EXPECT_EQ(VistelDataFile::RunningDownloads(), 0);
    }
    EXPECT_EQ(int(server->Requests().size()), served);
    EXPECT_EQ(Read(dataDir + "/outside.txt"), "keep");
    // The list is in byte order, so "..a" comes before ".hidden". It contains only the accepted
    // names and the file put outside, so a refused name that had been written anywhere below the
    // data folder would show.
    EXPECT_EQ(DataFolderEntries(), (std::vector<std::string>{"outside.txt", "vistel", "vistel/..a", "vistel/.hidden",
                                                             "vistel/a..", "vistel/a..b.png", "vistel/x y.json"}));
}

// ---- two records of one file ----

TEST_F(VistelDataFileTest, TwoRecordsOfTheSameFileVersionFetchItOnce) {
    const std::string content = Pattern(400000, 5);
    auto first = Listed("shared.png", content);
    auto second = Listed("shared.png", content);
    // Name, size and stamps stay equal, so both records mean the same version. The different slug
    // gives the second its own stamp keys and makes its log lines recognisable.
    second->slug = "other-slug";
    Reply stall;
    stall.stallAfter = content.size() / 2;
    server->Script(ServedPath(*first), {stall});
    ASSERT_TRUE(first->Download(false, std::nullopt));
    // The first download has to be in the middle of its transfer before the second starts.
    // Otherwise the second might come first, or find the file already finished, and no wait would
    // take place.
    ASSERT_TRUE(server->WaitForStalls(1, 20s));
    ASSERT_TRUE(second->Download(false, std::nullopt));
    // Also stops if the second download ends without waiting, so that a wrong behaviour fails the
    // checks below at once instead of running into the deadline.
    ASSERT_TRUE(WaitFor([&] { return logs->HasSubstring("waits for") || !second->IsLoading.load(); }));
    server->ReleaseStalls();
    ASSERT_TRUE(VistelDataFile::WaitForDownloads(20s));

    EXPECT_TRUE(first->IsCached.load());
    EXPECT_TRUE(second->IsCached.load());
    EXPECT_TRUE(second->PrefsNeedSaving.load()) << "its own stamps are due too";
    // The single request is the first record's. The second waited for it and then used the
    // finished copy.
    EXPECT_EQ(server->RequestCount(ServedPath(*first)), 1);
    EXPECT_TRUE(logs->Has(LogType::Log, "VistelDataFile.DownloadThread: other-slug takes the copy another entry of "
                                        "shared.png has just downloaded"));
    EXPECT_EQ(Read(first->LocalFilename()), content);
    EXPECT_EQ(DataFolderEntries(), (std::vector<std::string>{"vistel", "vistel/shared.png"}));
}

TEST_F(VistelDataFileTest, TwoRecordsOfOneFileNameNeverMixTheirBytes) {
    // Two entries that name the same local file with different content: the second waits
    // for the first and then replaces its copy whole.
    const std::string a = Pattern(400000, 6), b = Pattern(400000, 7);
    // Both contents have the same length, so a file mixed from the two would pass the size check.
    // Only the comparison of the bytes at the end can reveal it.
    auto first = Listed("same.bin", a);
    auto second = std::make_shared<VistelDataFile>();
    second->filename = "same.bin";
    second->slug = "slug-b";
    second->path = "other/same.bin";
    second->size = uint32_t(b.size());
    // With another path and another checksum this record is a different version, so it may not
    // take over the first one's copy as in the test before and has to fetch its own.
    second->checksum = 999;
    server->Put("/2/other/same.bin", b);
    Reply stall;
    stall.stallAfter = a.size() / 2;
    server->Script(ServedPath(*first), {stall});
    ASSERT_TRUE(first->Download(false, std::nullopt));
    ASSERT_TRUE(server->WaitForStalls(1, 20s));
    ASSERT_TRUE(second->Download(false, std::nullopt));
    ASSERT_TRUE(WaitFor([&] {
        return logs->HasSubstring("VistelDataFile.DownloadThread: slug-b waits for") || !second->IsLoading.load();
    }));
    server->ReleaseStalls();
    ASSERT_TRUE(VistelDataFile::WaitForDownloads(20s));

    EXPECT_TRUE(first->IsCached.load()) << first->ErrorText().value_or("");
    EXPECT_TRUE(second->IsCached.load()) << second->ErrorText().value_or("");
    EXPECT_EQ(Read(second->LocalFilename()), b) << "the later download's copy, whole";
    EXPECT_EQ(DataFolderEntries(), (std::vector<std::string>{"vistel", "vistel/same.bin"}));
}

// ---- interrupted downloads ----

TEST_F(VistelDataFileTest, AnAbandonedStalledDownloadLeavesNothingThatOfflineCheckCacheAccepts) {
    const std::string content = Pattern(3 * 1024 * 1024, 3);
    auto f = Listed("movie.mp4", content);
    Reply stall;
    // The server stops after 1572864 bytes of 3 MiB, so the wait below for the first 1048576 bytes
    // can be met while the file stays unfinished.
    stall.stallAfter = content.size() / 2;
    server->Script(ServedPath(*f), {stall});
    ASSERT_TRUE(f->Download(false, std::nullopt));
    ASSERT_TRUE(server->WaitForStalls(1, 20s));
    ASSERT_TRUE(WaitFor([&] { return f->DownloadedBytes() >= 1048576; }));  // a first chunk is on disk
    // The bytes received so far are on disk, but not under the final name. That name may appear
    // only with a complete file, because the offline check accepts whatever it finds there.
    EXPECT_FALSE(Files::Exists(f->LocalFilename()));

    // As after a restart without a network: the same file, checked afresh.
    Network::SetReachability(NetworkReachability::NotReachable);
    auto restarted = Listed("movie.mp4", content);
    restarted->CheckCache();
    EXPECT_FALSE(restarted->IsCached.load());
    EXPECT_TRUE(logs->Has(LogType::Warning, "CheckCache movie.mp4 not in cache"));

    // The transfer is blocked on a server that sends nothing more, so this also shows that an
    // abort does not have to wait for the next bytes.
    ASSERT_TRUE(VistelDataFile::AbortDownloads());
    EXPECT_FALSE(f->IsCached.load());
    EXPECT_EQ(DataFolderEntries(), (std::vector<std::string>{"vistel"}));
}

// The records of a list read from a document download on the workers after the list is gone
// (the loader took a newer one); when the last of them goes, a download still running ends.
TEST_F(VistelDataFileTest, RecordsOfADroppedListDownloadAndTheLastOneToGoEndsWhatRuns) {
    const std::string small = Pattern(300000, 4), large = Pattern(3 * 1024 * 1024, 5);
    server->Put("/2/prod/small_file_with_a_long_name.bin", small);
    server->Put("/2/prod/large_file_with_a_long_name.bin", large);
    Reply stall;
    stall.stallAfter = large.size() / 2;
    server->Script("/2/prod/large_file_with_a_long_name.bin", {stall});
    // Builds one entry as JSON text. The name goes in unescaped, so it must not contain quotes or
    // backslashes.
    auto entry = [](const std::string& name, size_t size) {
        return R"({"filename":")" + name + R"(","slug":"s-)" + name + R"(","path":"prod/)" + name +
               R"(","size":)" + std::to_string(size) + R"(,"checksum":1,"updated_at":2})";
    };
    auto list = ReadJson<VistelDataList>(R"({"assets":[)" + entry("small_file_with_a_long_name.bin", small.size()) + "," +
                                         entry("large_file_with_a_long_name.bin", large.size()) + "]}");
    ASSERT_TRUE(list) << list.error();
    // These two pointers are all that the test keeps. The list and its own references go with the
    // assignment of a Failure below, so names and paths that the running downloads still read have
    // to stay alive through the records.
    std::shared_ptr<VistelDataFile> smallFile = list->assets[0], largeFile = list->assets[1];
    ASSERT_TRUE(smallFile->Download(false, std::nullopt));
    ASSERT_TRUE(largeFile->Download(false, std::nullopt));
    list = Failure{};

    ASSERT_TRUE(WaitFor([&] { return !smallFile->IsLoading.load(); }));
    EXPECT_TRUE(smallFile->IsCached.load());
    EXPECT_EQ(Read(smallFile->LocalFilename()), small);
    ASSERT_TRUE(server->WaitForStalls(1, 20s));
    // The path is taken now because the record that computes it is about to be released.
    const std::string largeLocal = largeFile->LocalFilename();
    smallFile.reset();
    // Releasing one record of the list leaves the other's download alone.
    EXPECT_TRUE(largeFile->IsLoading.load());
    // This was the last reference the test held. The checks that follow do not wait, so releasing
    // it has to stop the stalled download and return only when its thread has ended.
    largeFile.reset();
    EXPECT_EQ(VistelDataFile::RunningDownloads(), 0);
    EXPECT_FALSE(Files::Exists(largeLocal));
    EXPECT_TRUE(logs->Has(LogType::Log,
                          "VistelDataFile.DownloadThread: downloading s-large_file_with_a_long_name.bin from " +
                              server->Url("/2/prod/large_file_with_a_long_name.bin") + ", try 1"));
}

TEST_F(VistelDataFileTest, ACopyCachedWithoutItsFlushKeepsItsStampsBackUntilItIsFlushed) {
    const std::string content = Pattern(300000, 8);
    auto f = Listed("batch.png", content);
    // Without the flush the data may still sit in the system's memory. If the stamps reached the
    // disk first and the power failed, they would vouch for a file whose content was never
    // written. The record therefore keeps two marks: stamps are due, and a flush has to come
    // before them.
    ASSERT_TRUE(f->Download(true, std::nullopt, FlushToDisk::No));
    ASSERT_TRUE(f->IsCached.load());
    EXPECT_TRUE(f->AwaitsFlush());
    EXPECT_TRUE(f->PrefsNeedSaving.load());

    f->SavePendingPrefs();
    EXPECT_FALSE(Prefs::HasKey(f->PrefChecksumKey())) << "no stamps before the data is on the disk";
    // A cache check meanwhile (a restarted batch) keeps the fresh copy.
    f->CheckCache();
    // The copy has no stored stamps at this point, and another record would delete it for that.
    // The record that downloaded it has to make an exception while it awaits the flush.
    EXPECT_TRUE(f->IsCached.load());
    EXPECT_EQ(Read(f->LocalFilename()), content);

    // The order matters: the caller flushes the files, reports it here, and only then does
    // SavePendingPrefs write anything. The same call before had no effect.
    f->DataFlushed();
    f->SavePendingPrefs();
    EXPECT_TRUE(Prefs::HasKey(f->PrefChecksumKey()));
    EXPECT_FALSE(f->PrefsNeedSaving.load());
    auto again = Listed("batch.png", content);
    again->CheckCache();
    EXPECT_TRUE(again->IsCached.load()) << "a later start finds it current";

    // A download that flushes its own copy lets its stamps be saved at once.
    auto single = Listed("single.png", Pattern(1000, 9));
    ASSERT_TRUE(single->Download(true, std::nullopt));
    EXPECT_FALSE(single->AwaitsFlush());
}

// Run only as the child of the next test: downloads until it is killed.
TEST(VistelDataFileChild, DownloadUntilKilled) {
    // The parent passes its settings through the environment. In a normal run of all tests the
    // variable is not set and the test skips itself. It does not use the fixture, which would give
    // it a folder and a server of its own instead of the parent's.
    const char* root = std::getenv("VISTEL_CHILD_CACHE");
    if (!root) GTEST_SKIP() << "runs only as the child of KilledHalfWay";
    VistelAssetLoader::localCachePath = root;
    VistelAssetLoader::SetContentHost(std::getenv("VISTEL_CHILD_HOST"));
    HttpClient::SetCaFile(std::getenv("VISTEL_CHILD_CA"));
    Network::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    auto f = std::make_shared<VistelDataFile>();
    f->filename = "movie.mp4";
    f->slug = "movie";
    f->path = "prod/movie.mp4";
    f->size = uint32_t(std::atoll(std::getenv("VISTEL_CHILD_SIZE")));
    // As a batch downloads: no flush of its own.
    f->Download(true, std::nullopt, FlushToDisk::No);
    // The server stalls this download, so the blocking call should not return. If it does, the
    // child ends by itself, and the parent notices because no signal ended it.
    FAIL() << "the download should have stalled until the process was killed";
}

TEST_F(VistelDataFileTest, AProcessKilledHalfWayLeavesNothingThatOfflineCheckCacheAccepts) {
    const std::string content = Pattern(3 * 1024 * 1024, 4);
    auto f = Listed("movie.mp4", content);
    Reply stall;
    stall.stallAfter = content.size() / 2;
    server->Script(ServedPath(*f), {stall});

    // The child is this same test program, found through Linux's link to the running executable.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // The child's own variables stand in front of the inherited ones, so a lookup that scans from
    // the start meets them before a variable of the same name from outside.
    std::vector<std::string> env = {
        "VISTEL_CHILD_CACHE=" + VistelAssetLoader::localCachePath,
        "VISTEL_CHILD_HOST=127.0.0.1:" + std::to_string(server->port()),
        "VISTEL_CHILD_CA=" + server->CaFile(),
        "VISTEL_CHILD_SIZE=" + std::to_string(content.size()),
    };
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    // The pointers lead into the strings of env, so they are collected only once that vector is
    // complete: if it grew afterwards, its strings could move and leave them dangling. The list
    // has to end in a null pointer.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=VistelDataFileChild.DownloadUntilKilled";
    char* argv[] = {const_cast<char*>(self.c_str()), filter.data(), nullptr};
    pid_t child = 0;
    // posix_spawn reports a failure through its return value and not through errno, hence the
    // comparison with 0.
    ASSERT_EQ(::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    // The download's own temporary file, next to the cached copy.
    auto temp = [&] {
        // The prefix ends in a dot, so the finished "movie.mp4" does not match. Until the child
        // has created its temporary file the result is empty, and the polling below simply goes
        // on.
        for (auto& e : fs::directory_iterator(VistelAssetLoader::LocalDataRoot()))
            if (e.path().filename().string().rfind("movie.mp4.", 0) == 0) return e.path().string();
        return std::string();
    };
    // The result is stored and asserted later, because an assertion leaves the function at once
    // and the child would then stay behind, unkilled. Both conditions are needed: the server may
    // have sent its half before the child has written its first 1048576 bytes.
    const bool halfway = server->WaitForStalls(1, 30s) && WaitFor([&] {
                             auto size = Files::Size(temp());
                             return size.ok() && *size >= 1048576;
                         }, 30s);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(halfway);
    // The child must have died from the signal. Had it ended by itself, nothing would have been
    // interrupted and the checks below would prove little.
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_FALSE(Files::Exists(f->LocalFilename()));
    Network::SetReachability(NetworkReachability::NotReachable);
    f->CheckCache();
    EXPECT_FALSE(f->IsCached.load());
    // The killed writer's leftover is recognised as such and removed (the start-up does this).
    EXPECT_EQ(Files::RemoveStaleTemps(VistelAssetLoader::LocalDataRoot()), 1);

    // Back online, the next download replaces the leftover and caches the whole file.
    server->ReleaseStalls();
    Network::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    // The child's request used up the scripted stall, so this one gets the plain file in full.
    ASSERT_TRUE(f->Download(true, std::nullopt));
    EXPECT_EQ(Read(f->LocalFilename()), content);
    EXPECT_EQ(DataFolderEntries(), (std::vector<std::string>{"vistel", "vistel/movie.mp4"}));
}

// ---- threads ----

TEST_F(VistelDataFileTest, ManyFilesDownloadAtOnceWhileTheMainThreadReadsTheirState) {
    std::vector<std::shared_ptr<VistelDataFile>> files;
    // Twelve files of different size and content, so bytes that ended up in the wrong file would
    // not go unnoticed by the length check. Files 0, 3, 6 and 9 are given a 503, which is retried,
    // and files 1, 5 and 9 a 403, which is final. File 9 gets both and still counts as forbidden.
    for (int i = 0; i < 12; ++i) {
        files.push_back(Listed("m" + std::to_string(i) + ".bin", Pattern(200000 + size_t(i) * 1000, i)));
        if (i % 3 == 0) server->Script(ServedPath(*files.back()), {Reply::Status(503)});
        if (i % 4 == 1) server->Script(ServedPath(*files.back()), {Reply::Status(403)});
    }
    for (auto& f : files) ASSERT_TRUE(f->Download(false, std::nullopt));
    // The sum is never checked. It is there so that the values are really read while the download
    // threads change them.
    uint64_t polls = 0;
    ASSERT_TRUE(WaitFor([&] {
        bool any = false;
        for (auto& f : files) {
            // No early exit: each pass reads the state of all files, even when one is already
            // known to be loading.
            any |= f->IsLoading.load();
            polls += f->DownloadedBytes() + f->IsWaiting.load() + f->ErrorText().has_value();
        }
        return !any;
    }));
    // A record's flag can drop shortly before its thread is gone, so the threads themselves are
    // waited for too.
    EXPECT_TRUE(VistelDataFile::WaitForDownloads(10s));
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const bool forbidden = i % 4 == 1;
        EXPECT_EQ(files[i]->IsCached.load(), !forbidden);
        EXPECT_EQ(files[i]->ErrorText().has_value(), forbidden);
    }
}

}  // namespace
}  // namespace vistel
