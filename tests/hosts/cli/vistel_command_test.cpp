// The vistel command as scripts use it: its exit codes, its options, a whole first run
// against a content server and an analytics receiver on 127.0.0.1, the stored
// preferences it leaves, and the normal end on SIGTERM.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "content/startup_fixture.h"
#include "devserver/dev_server.h"
#include "support/countly_receiver.h"

namespace vistel::test {
namespace {

namespace fs = std::filesystem;

// Online hands this over as --app-key. The first-run test then expects it in the app_key parameter
// of the first request and nowhere on standard error, so both checks have to use this one
// constant.
constexpr const char* kAppKey = "0123456789abcdef0123456789abcdef01234567";

// A file that is missing or cannot be opened gives an empty string, not an error. Start relies on
// that while it polls. Copying the stream buffer to its end needs no file size beforehand, so this
// also works for /proc/PID/maps, whose reported size is zero.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One run of the program: its exit status, standard output and standard error.
struct Outcome {
    // Stays -1 for a child that ended by a signal. Real exit codes run from 0 to 255, so -1 cannot
    // be mistaken for one.
    int status = -1;
    std::string out, err;
};

// Runs the real program as a child process and hands back what it said. Everything a test writes
// lies below dir, which is named after the process id, so test processes running at the same time
// do not share files. Tests within one process run one after another, and each gets an emptied
// folder from the constructor.
class VistelCommand : public ::testing::Test {
protected:
    VistelCommand() {
        dir = fs::temp_directory_path() / ("vistel-cli-" + std::to_string(::getpid()));
        // A process that was killed leaves its folder behind, and process ids are reused. Without
        // this, a test could start on old data and no longer be a first run.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Set by CTest; a test run by hand finds bin/ beside its own tests/ folder.
        const char* bin = std::getenv("VISTEL_BIN_DIR");
        // An empty variable counts as unset. The fallback climbs two levels from the test binary:
        // /build/tests/t leads to /build, and so to /build/bin/vistel.
        program = (bin && *bin ? fs::path(bin) : fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin") /
                  "vistel";
    }
    ~VistelCommand() override { fs::remove_all(dir); }

    // Starts the program; `stopAfter` sends SIGTERM once stderr holds that text, after
    // `beforeStop` has seen the running process.
    Outcome Start(std::vector<std::string> args, const std::string& stopAfter = {}, int seconds = 60,
                  const std::function<void(pid_t)>& beforeStop = {}, int stopSignal = SIGTERM) {
        // Each call of Start reuses these two files, so the disk holds only the latest run. Tests
        // compare several runs through the copies in Outcome.
        fs::path out = dir / "out.txt", err = dir / "err.txt";
        // Emptied before the child starts, so that nothing of an earlier run is read as this one's.
        std::ofstream(out).close();
        std::ofstream(err).close();
        pid_t pid = ::fork();
        if (pid == 0) {
            // The pointers refer to the storage of program and args, which stays in place until
            // execv replaces the process. Taking args by value is what makes their characters
            // writable here. execv finds the end of the list by the null pointer added last.
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            // The redirection happens in the child, so the test's own output stays where it was. A
            // failure leaves through _exit, which neither runs the exit handlers inherited from
            // the test process nor flushes its buffered output a second time. The caller sees
            // status 127, which no test expects.
            if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) ::_exit(127);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        Outcome r;
        // A steady clock is not moved by changes of the system time. The limit covers the whole
        // run, including the time the program takes to end after a signal.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        bool signalled = false;
        int wstatus = 0;
        for (;;) {
            // WNOHANG returns 0 while the child still runs, which leaves the loop free to watch
            // the deadline and standard error between two looks.
            pid_t done = ::waitpid(pid, &wstatus, WNOHANG);
            if (done == pid) break;
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &wstatus, 0);
                // ADD_FAILURE marks the test as failed without leaving the function, so the caller
                // still gets the output collected so far. The blocking wait before it reaps the
                // killed child.
                ADD_FAILURE() << "the program did not end in time";
                break;
            }
            // The whole file is read again on each round, so the text is found even if it was
            // written in pieces. The flag makes the signal go out once instead of every 20 ms. If
            // the text never appears, nothing is sent, and the run ends by itself or at the
            // deadline.
            if (!stopAfter.empty() && !signalled && ReadFile(err).find(stopAfter) != std::string::npos) {
                // The callback has to come before the signal: /proc/PID describes the running
                // program only while it is alive.
                if (beforeStop) beforeStop(pid);
                ::kill(pid, stopSignal);
                signalled = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // A program that simply dies of SIGTERM gives -1 here. A status of 0 after a stop
        // therefore shows that it handled the signal and exited by itself.
        r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        r.out = ReadFile(out);
        r.err = ReadFile(err);
        return r;
    }

    fs::path dir, program;
};

// Bad usage is expected to exit with 2, and requests for help or the version with 0. The texts are
// looked for as parts of the output, so the wording around them may change without breaking a row.
TEST_F(VistelCommand, VersionHelpAndBadArguments) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string inOut, inErr;
    } cases[] = {
        {{"--version"}, 0, "4.1.2\n", ""},
        {{"--help"}, 0, "run", ""},
        {{"run", "--help"}, 0, "--until STAGE", ""},
        {{"prefs", "--help"}, 0, "key=value", ""},
        {{}, 2, "", "usage"},
        {{"fly"}, 2, "", "unknown command 'fly'"},
        {{"run", "--no-such-option"}, 2, "", "unknown option: --no-such-option"},
        {{"run", "--network", "wifi"}, 2, "", "--network takes lan, mobile or offline"},
        {{"run", "--timeout"}, 2, "", "--timeout needs a value"},
        {{"run", "--answer", "colour=red"}, 2, "", "--answer does not know 'colour'"},
        {{"run", "--headless", "--data-dir", "DATA", "--until", "nowhere"}, 2, "", "unknown stage 'nowhere'"},
        {{"prefs", "--data-dir", "DATA", "drop"}, 2, "", "usage"},
        {{"run", "--ar", "phone"}, 2, "", "--ar takes simulated or unsupported, not phone"},
        {{"run", "--script", "DATA/none.script"}, 2, "", "cannot read the script"},
        {{"run", "--script", "x", "--until", "main"}, 2, "", "--script and --until exclude each other"},
    };
    for (auto& c : cases) {
        // Only a leading DATA is replaced, and the rest is kept: DATA/none.script becomes the data
        // folder followed by /none.script. The table is changed in place, so the failure message
        // built below shows the arguments that were really passed.
        for (auto& a : c.args)
            if (a.rfind("DATA", 0) == 0) a = (dir / "data").string() + a.substr(4);
        Outcome r = Start(c.args);
        std::string line;
        for (auto& a : c.args) line += a + " ";
        // These are EXPECT checks so that one wrong row does not hide the results of the rows
        // after it.
        EXPECT_EQ(r.status, c.status) << line;
        EXPECT_NE(r.out.find(c.inOut), std::string::npos) << line << "\n" << r.out;
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << line << "\n" << r.err;
    }
}

// The last line of a run's standard error.
std::string LastLine(const std::string& err) {
    // Trailing newlines go first, otherwise the text after the last newline would be empty. For
    // example, "a\nb\n\n" gives "b". A text without a newline is returned whole, and an empty one
    // stays empty.
    std::string text = err;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const size_t nl = text.rfind('\n');
    return nl == std::string::npos ? text : text.substr(nl + 1);
}

TEST_F(VistelCommand, ArgumentsThatCannotWorkAreRefusedBeforeAnythingIsCreated) {
    // A file that exists and can be read but holds no PEM data, which separates the "holds no
    // certificate" answer from the "cannot read" one of the first row.
    std::ofstream(dir / "not-a-ca.pem") << "hello\n";
    // Opening a pipe for reading normally blocks until somebody opens it for writing, and nobody
    // does here. A program that tried would hang until Start kills it after 60 seconds. The rows
    // naming DIR/pipe need it, hence the ASSERT.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // No display, whatever the machine has.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    const struct {
        std::vector<std::string> args;
        std::string why;
    } cases[] = {
        {{"--ca-file", "DIR/none.pem"}, "cannot read the CA file DIR/none.pem"},
        {{"--ca-file", "DIR/not-a-ca.pem"}, "the CA file DIR/not-a-ca.pem holds no certificate"},
        {{"--screenshot", "DIR/no/such/x.png"}, "--screenshot DIR/no/such/x.png: there is no folder DIR/no/such"},
        {{"--log-file", "DIR/no/such/run.log"}, "--log-file DIR/no/such/run.log: there is no folder DIR/no/such"},
        {{"--until", "bogus"}, "unknown stage 'bogus'"},
        {{"--screenshot", "DIR/x.png", "--screenshot-at", "bogus"}, "unknown stage 'bogus'"},
        {{"--answer", "user=u,pass-file=DIR/none"}, "cannot read the password file"},
        // Files that are no regular files are refused at once, neither read without end
        // nor waited on (a pipe nobody writes to).
        {{"--script", "/dev/zero"}, "cannot read the script /dev/zero: cannot read /dev/zero: a character device"},
        {{"--script", "DIR/pipe"}, "cannot read the script DIR/pipe: cannot read DIR/pipe: a pipe, not a regular file"},
        {{"--ca-file", "DIR/pipe"}, "cannot read the CA file DIR/pipe"},
        {{"--answer", "user=u,pass-file=DIR/pipe"}, "cannot read the password file: cannot read DIR/pipe: a pipe"},
        {{"--window"}, "--window: no display to open a window on"},
    };
    for (const auto& c : cases) {
        auto place = [&](std::string text) {
            // DIR can stand in the middle, as in user=u,pass-file=DIR/none, and more than once, as
            // in the --screenshot message, so a single replacement at the front would not do. The
            // expected text goes through the same function, because the program reports the real
            // path.
            for (size_t at; (at = text.find("DIR")) != std::string::npos;) text.replace(at, 3, dir.string());
            return text;
        };
        // The data folder is named but not made, so its absence after the run shows that the
        // program stopped before creating it.
        std::vector<std::string> args = {"run", "--data-dir", (dir / "data").string()};
        for (const auto& a : c.args) args.push_back(place(a));
        Outcome r = Start(args);
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        EXPECT_EQ(r.status, 2) << r.err;
        // rfind with position 0 can match only at the start, so this is a starts-with test.
        // Together with LastLine it fixes where a calling script finds the reason: on the last
        // line, behind this prefix.
        EXPECT_EQ(LastLine(r.err).rfind("Err: vistel: ", 0), 0u) << r.err;
        EXPECT_NE(LastLine(r.err).find(place(c.why)), std::string::npos) << r.err;
        // The folder is not removed between rows, so the first row that creates it makes the later
        // rows fail here too. Look at the first failure.
        EXPECT_FALSE(fs::exists(dir / "data")) << "nothing is created before the arguments are accepted";
        EXPECT_FALSE(fs::exists(dir / "no"));
    }
}

TEST_F(VistelCommand, AScriptThatDoesNotParseListsEveryBadLineAndRunsNothing) {
    fs::path script = dir / "bad.script";
    std::ofstream(script) << "# taps\nwait main\nfly away\ntap 10 x\ndrag 1 2 3 4\nwait log hello\nar fly\n";
    Outcome r = Start({"run", "--headless", "--data-dir", (dir / "data").string(), "--script", script.string()});
    EXPECT_EQ(r.status, 2);
    const std::string where = "Err: vistel: " + script.string() + ":";
    for (const char* bad : {"3: unknown step 'fly'", "4: tap: 'x' is not a number", "5: usage: drag X0 Y0 X1 Y1 SECONDS",
                            "7: unknown ar step 'fly'"})
        EXPECT_NE(r.err.find(where + bad), std::string::npos) << bad << "\n" << r.err;
    // Good lines between bad ones must not be reported, which shows that the parser picks up
    // cleanly again after an error.
    for (const char* good : {"2: ", "6: "}) EXPECT_EQ(r.err.find(where + good), std::string::npos) << good;
    EXPECT_NE(r.err.find("does not parse (4 bad lines); nothing was run"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "data")) << "nothing is created for a script that does not parse";
}

TEST_F(VistelCommand, AHeadlessRunMapsNoWindowAudioOrDisplayLibrary) {
    // Filled by the callback while the program is still running, because its /proc entry is gone
    // once it has ended and been waited for.
    std::string maps;
    Outcome r = Start({"run", "--headless", "--network", "offline", "--data-dir", (dir / "data").string()},
                      "VistelAssetLoader pref not cached.", 60,
                      [&](pid_t pid) { maps = ReadFile("/proc/" + std::to_string(pid) + "/maps"); });
    EXPECT_EQ(r.status, 0) << r.err;
    // Guards the checks below, which look only for absence: an empty maps text would pass every
    // one of them.
    ASSERT_NE(maps.find("libcurl"), std::string::npos) << "the maps of the running program were not read";
    // The names carry no version suffix, so any version matches, and libxcb also covers its
    // companion libraries such as libxcb-shm.
    for (const char* lib : {"libSDL2", "libX11", "libxcb", "libwayland", "libpulse", "libasound"})
        EXPECT_EQ(maps.find(lib), std::string::npos) << lib << " is mapped";
}

// A content server and an analytics receiver, each with a CA of its own: the program is
// given one file that trusts both.
class VistelCommandOnline : public VistelCommand {
protected:
    // This work is done in SetUp and not in a constructor because the ASSERT macros leave by a
    // plain return, which a constructor does not allow. When one fails here, the test body is not
    // run.
    void SetUp() override {
        auto started = devserver::DevServer::Start({});
        ASSERT_TRUE(started) << started.error();
        content = std::move(*started);
        files = StartupTest::Catalogue({"p1", "p2"});
        for (auto& f : files) content->Put("/2/" + f.path, f.bytes);
        content->Put("/2/AR_media_uploads.json", StartupTest::AssetList(files));
        auto receiving = CountlyReceiver::Start();
        ASSERT_TRUE(receiving) << receiving.error();
        receiver = std::move(*receiving);
        // A PEM file may hold several certificates one after the other, so joining the two files
        // gives one bundle that covers both servers.
        caBundle = dir / "cas.pem";
        std::ofstream(caBundle) << ReadFile(content->CaFile()) << ReadFile(receiver->CaFile());
    }
    // The data folder is the same on every call, so the second run within a test finds what the
    // first one stored and is a warm start. The caller's options come after the common ones.
    std::vector<std::string> Online(std::vector<std::string> more) {
        std::vector<std::string> args = {"run", "--headless", "--content-host",
                                         "127.0.0.1:" + std::to_string(content->port()), "--ca-file",
                                         caBundle.string(), "--analytics-host", receiver->Host(), "--app-key",
                                         kAppKey, "--data-dir", (dir / "data").string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    // Starts the program again to read the value, so it tests what was written to disk and not
    // what a run held in memory. The result is the full output line, key, equals sign, value and
    // newline.
    std::string Pref(const std::string& key) {
        return Start({"prefs", "--data-dir", (dir / "data").string(), "get", key}).out;
    }

    // Kept after serving, because the first-run test works out the expected checksum and asset
    // list from the same bytes.
    std::vector<ServedFile> files;
    std::unique_ptr<devserver::DevServer> content;
    std::unique_ptr<CountlyReceiver> receiver;
    fs::path caBundle;
};

TEST_F(VistelCommandOnline, AFirstRunWithConsentReportsItsSessionTheWelcomeEventAndTheProductList) {
    Outcome r = Start(Online({"--until", "main", "--timeout", "60", "--answer", "lang=EN,consent=yes"}));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* stage : {"asset-list", "config-ready", "language", "welcome", "main"})
        EXPECT_NE(r.err.find(std::string("Log: vistel: stage ") + stage + " reached"), std::string::npos) << stage;
    // The data folder is new, so all six files have to be downloaded. The warm start in the next
    // test expects the same six as unchanged.
    EXPECT_NE(r.err.find("Log: vistel: 6 files listed: 6 downloaded (not in the cache)\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(kAppKey), std::string::npos) << "the application key never appears in the log";

    // The requests are indexed up to got[4] below, so the test must stop here if they have not
    // arrived.
    ASSERT_TRUE(receiver->WaitForReceived(5));
    auto got = receiver->Received();
    std::vector<std::string> kinds;
    for (auto& q : got) kinds.push_back(q.Kind());
    // Compares the whole sequence, so an additional, missing or reordered request fails as well.
    // The session has to open before the events and close after them.
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"begin_session", "events", "events", "session_duration", "end_session"}));
    EXPECT_EQ(got[0].Param("app_key"), kAppKey);
    EXPECT_EQ(got[0].Param("metrics").rfind(R"({"_os":)", 0), 0u) << got[0].Param("metrics");
    EXPECT_EQ(got[1].Param("events"), R"([{"key":"welcome-legal-button","count":1}])");
    EXPECT_EQ(got[2].Param("events"), R"([{"key":"product-list","count":1}])") << "the grid shown in Main";
    EXPECT_EQ(got[3].Param("session_duration"), "60");
    EXPECT_EQ(got[4].Param("end_session"), "1");
    EXPECT_EQ(got[0].Param("device_id"), got[4].Param("device_id"));

    EXPECT_EQ(Pref("vistel_language"), "vistel_language=EN\n");
    // With consent=yes the stored value is 1, and this same run did report its session. Here 1
    // therefore goes with reporting switched on, whatever the name of the key suggests.
    EXPECT_EQ(Pref("CountlyOptOut"), "CountlyOptOut=1\n");
    EXPECT_EQ(Pref("FirstRunDone_k1"), "FirstRunDone_k1=1\n");
    std::string all = Start({"prefs", "--data-dir", (dir / "data").string(), "list"}).out;
    // Ties the identifier sent with the requests to the stored one.
    EXPECT_NE(all.find("countly_device_id=" + got[0].Param("device_id")), std::string::npos) << all;
    // Cache stamps as the numbers they encode; the stored asset list by its size, whole with get.
    const std::string list = StartupTest::AssetList(files);
    // Keeps the low 32 bits of the hash: 0x100000005 would become 5. The standard does not fix the
    // values of std::hash, so the test and the program have to be built with the same standard
    // library for this to agree.
    const uint32_t checksum = uint32_t(std::hash<std::string>{}(files[0].bytes));
    // The leading newline ties the match to the start of a line, so a longer key with the same
    // ending cannot satisfy it.
    EXPECT_NE(all.find("\nchecksumconfig_vistel-json=" + std::to_string(checksum) + "\n"), std::string::npos) << all;
    EXPECT_NE(all.find("\nupdated_atconfig_vistel-json=1\n"), std::string::npos) << all;
    // The list command shows a summary with the file count and byte size in place of this long
    // value. The get command further down must still return it complete.
    EXPECT_NE(all.find("\nconfig=(the stored asset list: 6 files, " + std::to_string(list.size()) + " bytes)\n"),
              std::string::npos)
        << all;
    EXPECT_EQ(Pref("config"), "config=" + list + "\n");
    EXPECT_EQ(Pref("checksumconfig_vistel-json"), "checksumconfig_vistel-json=" + std::to_string(checksum) + "\n");
}

TEST_F(VistelCommandOnline, SigtermIsANormalEndThatClosesTheSession) {
    // Answers the language and consent questions and fills the cache, so that the second run has
    // no reason to ask or download again.
    Outcome first = Start(Online({"--until", "main", "--timeout", "60", "--answer", "lang=DE,consent=yes"}));
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(receiver->WaitForReceived(4));
    // A warm start that keeps running until it is stopped.
    Outcome warm = Start(Online({"--timeout", "60"}), "Log: vistel: stage main reached");
    EXPECT_EQ(warm.status, 0) << warm.err;
    EXPECT_EQ(warm.err.find("stage language"), std::string::npos) << "no first-run flow on a warm start";
    EXPECT_NE(warm.err.find("Log: vistel: 6 files listed: 6 in the cache and unchanged\n"), std::string::npos)
        << warm.err;
    // This line shows that the signal led through the application's own pause handling and not
    // straight to an exit.
    auto focus = warm.err.find("CountlyBehaviour.OnApplicationPause: going to sleep");
    EXPECT_NE(focus, std::string::npos) << warm.err;
    ASSERT_TRUE(receiver->WaitForReceived(7)) << "begin_session, session_duration and end_session of the second run";
    EXPECT_EQ(receiver->Received().back().Kind(), "end_session");
}

// Every way a first run can fail to reach its stage, as its last line names it. A headless
// run ends (exit 1) as soon as the stage cannot be reached without a person; a stage that is
// simply not there in time ends with the time-out (exit 3), which names the same.
TEST_F(VistelCommandOnline, ARunThatCannotReachItsStageSaysWhyInItsLastLine) {
    devserver::Options login;
    login.user = "demo";
    login.password = "right";
    auto withLogin = devserver::DevServer::Start(login);
    ASSERT_TRUE(withLogin) << withLogin.error();
    auto old = devserver::DevServer::Start({});
    ASSERT_TRUE(old) << old.error();
    auto refusing = devserver::DevServer::Start({});
    ASSERT_TRUE(refusing) << refusing.error();
    // The three servers hold the same kind of catalogue and differ in one point each: one asks for
    // a login, one serves a configuration for 4.1.1, and one answers 403 for strings.json.
    for (auto* server : {withLogin->get(), old->get(), refusing->get()}) {
        auto served = StartupTest::Catalogue({"p1"}, server == old->get() ? "4.1.1" : "4.1.2");
        for (auto& f : served) server->Put("/2/" + f.path, f.bytes);
        server->Put("/2/AR_media_uploads.json", StartupTest::AssetList(served));
    }
    (*refusing)->Always("/2/strings.json", devserver::Reply::Status(403));
    // Starting a server and stopping it again yields a port number on which nothing listens any
    // more, so the connection is refused at once and the row does not have to wait for a time-out.
    auto closed = devserver::DevServer::Start({});
    ASSERT_TRUE(closed) << closed.error();
    const int closedPort = (*closed)->port();
    (*closed)->Stop();
    // Both files end in a newline, as an editor would leave them. The "no consent given" row gets
    // past the login with the second file, so the line end must not count as part of the password.
    std::ofstream(dir / "wrong") << "wrong\n";
    std::ofstream(dir / "right") << "right\n";
    auto host = [](int port) { return "127.0.0.1:" + std::to_string(port); };

    const struct {
        const char* name;
        // The untrusted row passes the receiver's CA for the content server: a valid certificate
        // file, but the wrong one, so the failure comes from the TLS check and not from reading
        // the file.
        std::string host, ca;
        std::vector<std::string> more;
        int status;
        std::string why;
    } rows[] = {
        {"untrusted CA", host(content->port()), receiver->CaFile(), {}, 1,
         "stage 'main' cannot be reached: the content server's certificate is not trusted (TLS)"},
        {"unreachable host", host(closedPort), caBundle.string(), {}, 1,
         "the content server https://" + host(closedPort) + "/2/ cannot be reached"},
        {"no credentials", host((*withLogin)->port()), (*withLogin)->CaFile(), {}, 1,
         "the content server asks for credentials (HTTP 401); the credentials prompt waits for an answer"},
        {"wrong password", host((*withLogin)->port()), (*withLogin)->CaFile(),
         {"--answer", "user=demo,pass-file=" + (dir / "wrong").string(), "--quiet"}, 1,
         "the content server refused the credentials (HTTP 401); the credentials prompt asks again"},
        {"a file refused", host((*refusing)->port()), (*refusing)->CaFile(), {}, 1,
         "a start-up file was refused: Error downloading strings.json: [403]; the credentials prompt waits"},
        {"version conflict", host((*old)->port()), (*old)->CaFile(), {}, 1,
         "version conflict: the configuration is for version 4.1.1, this application is 4.1.2"},
        {"offline without a stored list", host(content->port()), caBundle.string(), {"--network", "offline"}, 1,
         "offline, and no asset list is stored from an earlier start"},
        {"no consent given", host((*withLogin)->port()), (*withLogin)->CaFile(),
         {"--answer", "user=demo,pass-file=" + (dir / "right").string() + ",lang=EN"}, 1,
         "the welcome screen waits for an answer (--answer consent=yes|no)"},
        {"a stage that never comes", host(content->port()), caBundle.string(),
         {"--until", "prompt", "--timeout", "3", "--answer", "lang=EN,consent=no"}, 3,
         "time-out after 3 s waiting for stage 'prompt': the last stage reached was 'main'"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Makes each row a first run. Otherwise the offline row could find an asset list stored by
        // an earlier row, and its message would not appear.
        fs::remove_all(dir / "data");
        std::vector<std::string> args = {"run", "--headless", "--content-host", row.host, "--ca-file", row.ca,
                                         "--data-dir", (dir / "data").string(), "--until", "main", "--timeout", "60"};
        // Coming last lets a row override the common options. The final row repeats --until and
        // --timeout and expects prompt and 3 s in the message, not main and 60 s, so the later
        // value has to win.
        args.insert(args.end(), row.more.begin(), row.more.end());
        Outcome r = Start(args);
        EXPECT_EQ(r.status, row.status) << r.err;
        const std::string last = LastLine(r.err);
        EXPECT_EQ(last.rfind("Err: vistel: ", 0), 0u) << last;
        EXPECT_NE(last.find(row.why), std::string::npos) << last;
    }
}

TEST_F(VistelCommandOnline, SignalsBeforeTheStageAreNoSuccessAndTheTimeOutEndsAtTheStage) {
    Outcome first = Start(Online({"--until", "main", "--timeout", "60", "--answer", "lang=EN,consent=yes"}));
    ASSERT_EQ(first.status, 0) << first.err;
    // Warm starts from here on; the prompt never comes, the main scene does.
    const struct {
        int signal;
        std::string until;
        // An interrupted wait follows the shell convention of 128 plus the signal number: SIGINT
        // is 2 and gives 130, SIGTERM is 15 and gives 143.
        int status;
        std::string last;
    } rows[] = {
        {SIGINT, "prompt", 130, "Err: vistel: stopped by SIGINT before stage 'prompt' was reached"},
        {SIGTERM, "prompt", 143, "Err: vistel: stopped by SIGTERM before stage 'prompt' was reached"},
        {SIGINT, "main", 0, ""},  // after the stage: the normal end
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.last);
        // The signal is sent at stage main in all three rows. For prompt that is before the
        // awaited stage, for main after it. The linger time keeps the program alive in the last
        // row, which would otherwise end by itself before the signal arrives.
        Outcome r = Start(Online({"--until", row.until, "--linger", "60", "--timeout", "60"}),
                          "Log: vistel: stage main reached", 60, {}, row.signal);
        EXPECT_EQ(r.status, row.status) << r.err;
        // The row without an expected last line must show no error line anywhere, not just none at
        // the end.
        if (row.last.empty()) EXPECT_EQ(r.err.find("Err: vistel:"), std::string::npos) << r.err;
        else EXPECT_EQ(LastLine(r.err).rfind(row.last, 0), 0u) << r.err;
        EXPECT_NE(r.err.find("CountlyBehaviour.OnApplicationPause: going to sleep"), std::string::npos)
            << "the normal end comes first";
    }
    // The time-out bounds the way to the stage, not the time spent there afterwards.
    Outcome lingering = Start(Online({"--until", "main", "--linger", "3", "--timeout", "2"}));
    // The linger time of 3 s is longer than the time-out of 2 s. If the time-out kept counting
    // after main was reached, it would strike before the lingering was over and the status would
    // be 3.
    EXPECT_EQ(lingering.status, 0) << lingering.err;
    EXPECT_EQ(lingering.err.find("time-out"), std::string::npos) << lingering.err;
}

TEST_F(VistelCommandOnline, QuietShowsTheCommandsOwnLinesAndTheLogFileKeepsEverything) {
    const fs::path logFile = dir / "run.log";
    Outcome r = Start(Online({"--until", "main", "--timeout", "60", "--answer", "lang=EN,consent=yes", "--quiet",
                              "--log-file", logFile.string()}));
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream quiet(r.err);
    std::vector<std::string> said;
    for (std::string line; std::getline(quiet, line);) {
        // The level marks "Log: ", "War: " and "Err: " are each five characters long, so the
        // command's own name has to start at position 5. A line from another source fails here.
        EXPECT_EQ(line.find("vistel: "), 5u) << line;
        said.push_back(line);
    }
    EXPECT_NE(r.err.find("Log: vistel: stage main reached after "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Log: vistel: downloaded 6 files, "), std::string::npos) << r.err;
    EXPECT_EQ(LastLine(r.err), "Log: vistel: 6 files listed: 6 downloaded (not in the cache)");

    // The whole log: the Parts' lines as they are, and the command's own among them in order.
    const std::string log = ReadFile(logFile);
    for (const char* text : {"Log: VistelAssetLoader created\n", "Log: VistelAssetLoader.Start: Version 4.1.2\n",
                             "Log: Vistel using config : {\n", "Log: config ready, app version is : 4.1.2"})
        EXPECT_NE(log.find(text), std::string::npos) << text;
    // Each search starts at the previous match, so the lines must stand in the log file in the
    // order in which they were shown, with other lines allowed between them.
    size_t at = 0;
    for (const std::string& line : said) {
        at = log.find(line + "\n", at);
        ASSERT_NE(at, std::string::npos) << line;
    }
}

// A first run driven by taps alone, as a person goes through the start-up screens: the
// server asks for credentials, so the prompt comes first.
TEST_F(VistelCommand, AScriptTapsThroughTheStartUpScreensWithoutAnswers) {
    // One constant for what the server expects, what the script types and what the log must not
    // contain. It has 11 characters, the number the log may show in its place.
    const std::string password = "s3cret-Pass";
    devserver::Options options;
    options.user = "tester";
    options.password = password;
    auto started = devserver::DevServer::Start(options);
    ASSERT_TRUE(started) << started.error();
    auto& content = *started;
    auto files = StartupTest::Catalogue({"p1", "p2"});
    for (auto& f : files) content->Put("/2/" + f.path, f.bytes);
    content->Put("/2/AR_media_uploads.json", StartupTest::AssetList(files));

    const std::string prompt = "VistelLoader/ScreensCanvas/PasswordPrompt/Screen/Panel/";
    fs::path script = dir / "startup.script";
    std::ofstream(script) << "# sign in by the fields' paths\n"
                             "wait prompt\n"
                             "tap " << prompt << "NameInput\n"
                             "type tester\n"
                             "tap " << prompt << "PassInput\n"
                             "type " << password << "\n"
                             "tap " << prompt << "ContinueButton\n"
                             "# English, the second of the four language buttons, by its place on the screen\n"
                             "wait language\n"
                             "tap 540 854\n"
                             "# agree on the welcome screen by the button's path\n"
                             "wait welcome\n"
                             "tap VistelLoader/ScreensCanvas/Welcome/Screen/FirstTime/Accept\n"
                             "wait main\n";
    fs::path data = dir / "data";
    // The program's own limit of 90 s is shorter than the 120 s given to Start, so a script that
    // gets stuck is reported by the program with its step before the test kills it.
    Outcome r = Start({"run", "--headless", "--content-host", "127.0.0.1:" + std::to_string(content->port()),
                       "--ca-file", content->CaFile(), "--data-dir", data.string(), "--script", script.string(),
                       "--timeout", "90"},
                      {}, 120);
    ASSERT_EQ(r.status, 0) << r.err;
    size_t last = 0;
    // Each stage is looked for from the beginning and must lie behind the one before it, which
    // checks the order as well as the presence.
    for (const char* stage : {"prompt", "config-ready", "language", "welcome", "main"}) {
        size_t at = r.err.find(std::string("Log: vistel: stage ") + stage + " reached");
        ASSERT_NE(at, std::string::npos) << stage << "\n" << r.err;
        EXPECT_GT(at, last) << stage << " in its order";
        last = at;
    }
    EXPECT_NE(r.err.find("Log: vistel: " + script.string() + ":6: type (11 characters)"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(password), std::string::npos) << "the typed password never appears in the log";
    // The content server here is local to the test and the class is the plain fixture, so the Pref
    // helper is not available.
    auto pref = [&](const std::string& key) { return Start({"prefs", "--data-dir", data.string(), "get", key}).out; };
    EXPECT_EQ(pref("loginName"), "loginName=tester\n");
    EXPECT_EQ(pref("vistel_language"), "vistel_language=EN\n");
    EXPECT_EQ(pref("CountlyOptOut"), "CountlyOptOut=1\n");
}

TEST_F(VistelCommand, AStepThatCannotBeCarriedOutEndsTheRunNamingItsLine) {
    fs::path script = dir / "tap.script";
    std::ofstream(script) << "wait frames 2\ntap VistelLoader/ScreensCanvas/Welcome/Screen/FirstTime/Accept\nwait main\n";
    Outcome r = Start({"run", "--headless", "--network", "offline", "--data-dir", (dir / "data").string(), "--script",
                       script.string(), "--link", "vistel://open?product=p1"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Err: vistel: " + script.string() +
                         ":2: tap VistelLoader/ScreensCanvas/Welcome/Screen/FirstTime/Accept: "
                         "'VistelLoader/ScreensCanvas/Welcome/Screen/FirstTime/Accept' is not active"),
              std::string::npos)
        << r.err;
    // The closing summary still appears after a failed step, and it counts nothing because the run
    // was offline.
    EXPECT_NE(r.err.find("Log: vistel: downloaded 0 files, 0 bytes"), std::string::npos)
        << "the normal end follows the failure";
    EXPECT_NE(r.err.find("War: Application: launch link not handled (nothing reads links yet): vistel://open?product=p1"),
              std::string::npos)
        << r.err;

    // A stage that is never reached runs into the time-out, naming the step.
    std::ofstream(script) << "wait frames 1\nwait product:p1\n";
    // The script file has been overwritten and now waits for a stage that does not come. Waiting
    // is allowed to take time, so it is the one-second limit that ends this run, with status 3
    // instead of 1.
    r = Start({"run", "--headless", "--network", "offline", "--data-dir", (dir / "data").string(), "--script",
               script.string(), "--timeout", "1"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("Err: vistel: time-out after 1 s at " + script.string() + ":2: wait product:p1"),
              std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace vistel::test
