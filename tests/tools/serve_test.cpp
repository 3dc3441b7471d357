// vistel-serve: the packed tree over TLS with Basic authentication, fault rules, and its
// command line; requests go through the application's HTTP client.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "pack/packer.h"
#include "platform/net/http_client.h"
#include "serve/fault_rules.h"
#include "tools/content_fixture.h"
#include "tools/pack_outcome.h"
#include "tools/server_process.h"

namespace vistel::test {
namespace {

// Runs vistel-serve as a child process over a freshly packed tree and checks its answers through
// the application's own HTTP client. Start launches the program, takes the port from its
// "listening on" line and installs the CA file it made, so it has to come before Get, which
// flattens a client result into a Got. The tests further down need no running server: they run the
// program with arguments that make it exit, or call the fault rule parser in process.
struct Got {
    int status = 0;  // 0 without a response
    std::string body;
    // Both stay unset when no response came.
    std::optional<std::string> xError, challenge;
    HttpFailure failure = HttpFailure::None;
};

class ServeTest : public ::testing::Test {
protected:
    // A fatal failure in here makes gtest skip the test body, so no test runs against a tree that
    // was not packed.
    void SetUp() override {
        WriteFixture(src);
        pack::PackOptions options;
        options.src = src.path();
        options.out = out.path();
        options.sync = false;
        ASSERT_TRUE(Packed(pack::Packer::Pack(options)));
        // The file ends with a newline that is not part of the password: kAuthor carries the same
        // text without it and is accepted.
        WriteFile(tmp / "password", "s3cret pass\n");
        ::chmod((tmp / "password").c_str(), 0600);
    }
    // The CA file is set statically on the client and lies in this test's temporary folder, so it
    // must not carry over to the next test.
    void TearDown() override { HttpClient::ResetStatics(); }

    // Starts vistel-serve on the packed tree with these extra arguments; the port it serves.
    int Start(std::vector<std::string> extra) {
        std::vector<std::string> argv = {Program("vistel-serve"), "--root", out.path(), "--tls-dir", tmp / "tls"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        // The fatal gtest assertions need a void function, so failures here are recorded and
        // reported as port 0. That is why callers check the result with ASSERT_GT before they send
        // anything.
        EXPECT_TRUE(server.Start(argv, tmp / "serve.err"));
        // Waiting for this line keeps the first request from racing the server's start-up.
        const auto line = server.WaitForLine("listening on ");
        EXPECT_TRUE(line) << ReadFile(tmp / "serve.err");
        if (!line) return 0;
        std::smatch m;
        EXPECT_TRUE(std::regex_match(*line, m, std::regex(R"(listening on https://127\.0\.0\.1:(\d+)/2/)"))) << *line;
        // Set only once the server listens, because on a first start the server itself creates
        // this file.
        HttpClient::SetCaFile(tmp / "tls/ca.pem");
        return m.empty() ? 0 : std::stoi(m[1]);
    }

    // The path is appended straight after the port, so it must begin with a slash. Without `basic`
    // the request is anonymous.
    Got Get(int port, const std::string& path, std::optional<HttpCredentials> basic = {}, int timeoutMs = 10000) {
        HttpRequest req;
        req.url = "https://127.0.0.1:" + std::to_string(port) + path;
        req.responseTimeoutMs = timeoutMs;
        req.basic = std::move(basic);
        HttpResult r = HttpClient::Get(std::move(req));
        Got got;
        got.failure = r.failure;
        if (r.response) {
            got.status = r.response->status();
            got.xError = r.response->Header("x-error");
            got.challenge = r.response->Header("WWW-Authenticate");
            // Reads with a limit of 1 MiB (1 << 20 bytes). When reading fails, the body stays
            // empty although the status is already set.
            if (auto all = r.response->ReadAll(1 << 20)) got.body = *all;
        }
        return got;
    }

    TempDir src, out, tmp;
    // Declared after the folders so that it is destroyed first: its destructor stops the child
    // before the files it serves are removed.
    ServerProcess server;
};

const HttpCredentials kAuthor{"author", "s3cret pass"};

TEST_F(ServeTest, ServesThePackedTreeOnlyWithTheRightCredentials) {
    const int port = Start({"--user", "author", "--password-file", tmp / "password"});
    ASSERT_GT(port, 0);
    // The TLS folder was empty: a CA and a server certificate were made in it.
    EXPECT_TRUE(fs::exists(tmp / "tls/ca.pem"));
    EXPECT_TRUE(fs::exists(tmp / "tls/server.pem"));

    const Got anonymous = Get(port, "/2/AR_media_uploads.json");
    EXPECT_EQ(anonymous.status, 401);
    EXPECT_EQ(anonymous.challenge, "Basic realm=\"vistel\"");
    // A wrong password gets the same status as no credentials at all.
    EXPECT_EQ(Get(port, "/2/AR_media_uploads.json", HttpCredentials{"author", "wrong"}).status, 401);

    const Got list = Get(port, "/2/AR_media_uploads.json", kAuthor);
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(list.body, ReadFile(out / "2/AR_media_uploads.json"));
    EXPECT_EQ(Get(port, "/2/images/tile.png", kAuthor).body, "123456789");
    // Scene archives are asked for with two slashes after the endpoint.
    const Got archive = Get(port, "/2//assetbundles/Android/prod_a", kAuthor);
    EXPECT_EQ(archive.status, 200);
    EXPECT_EQ(archive.body, ReadFile(out / "2/assetbundles/Android/prod_a"));

    // Stopping first means the log read below is final. The 0 also shows that the program handles
    // SIGTERM and exits normally, since death by that signal would be reported as 128 + 15 = 143.
    EXPECT_EQ(server.Stop(), 0);
    const std::string err = ReadFile(tmp / "serve.err");
    EXPECT_NE(err.find("GET /2/images/tile.png 200"), std::string::npos) << err;
    EXPECT_EQ(err.find("s3cret"), std::string::npos);
    // Holds the standard output lines that Start read, up to and including the listening line.
    for (const auto& line : server.lines()) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST_F(ServeTest, AnswersWithTheScriptedFaultsThenServes) {
    // The rules cover a limited count, an endless fault, a burst and a shortened body. They also
    // show that a comment may fill a line or follow a rule.
    WriteFile(tmp / "rules", R"(# faults for the start-up files
/2/images/tile.png 503 times 2
/2/strings.json 400 x-error "12 quota" always
/2/prod.a/config_prod.a.json burst 2   # then served
/2//assetbundles/Android/prod_a truncate 10
)");
    // Rules from the file and from --fault apply together. No user is given, so the requests below
    // need no credentials.
    const int port = Start({"--rules", tmp / "rules", "--fault", "/2/config_vistel.json delay 3000", "--quiet"});
    ASSERT_GT(port, 0);

    EXPECT_EQ(Get(port, "/2/images/tile.png").status, 503);
    EXPECT_EQ(Get(port, "/2/images/tile.png").status, 503);
    // The two counted faults are used up, so the third request gets the real file.
    EXPECT_EQ(Get(port, "/2/images/tile.png").body, "123456789");
    // Repeated because an "always" rule must not wear out.
    for (int i = 0; i < 3; ++i) {
        const Got g = Get(port, "/2/strings.json");
        EXPECT_EQ(g.status, 400);
        EXPECT_EQ(g.xError, "12 quota");
    }
    // "burst 2" stands for status 429 on two requests, with the file served from the third on.
    EXPECT_EQ(Get(port, "/2/prod.a/config_prod.a.json").status, 429);
    EXPECT_EQ(Get(port, "/2/prod.a/config_prod.a.json").status, 429);
    EXPECT_EQ(Get(port, "/2/prod.a/config_prod.a.json").status, 200);
    const Got truncated = Get(port, "/2//assetbundles/Android/prod_a");
    EXPECT_EQ(truncated.status, 200);
    // The rule matches the double slash as it was requested, while the file lies under a single
    // one. The cut body still reads without an error, or it would be empty here.
    EXPECT_EQ(truncated.body, ReadFile(out / "2/assetbundles/Android/prod_a").substr(0, 10));
    // Far longer than the client waits for the response.
    const Got slow = Get(port, "/2/config_vistel.json", {}, 300);
    EXPECT_EQ(slow.status, 0);
    // The server delays 3000 ms and the client gives up after 300 ms, which it reports as a
    // network failure.
    EXPECT_EQ(slow.failure, HttpFailure::Network);
}

TEST_F(ServeTest, ReusesTheCertificatesOfItsTlsFolder) {
    ASSERT_GT(Start({"--quiet"}), 0);
    const std::string ca = ReadFile(tmp / "tls/ca.pem");
    // One ServerProcess tracks one child, so the first must be stopped and reaped before Start
    // overwrites its process id and pipe.
    EXPECT_EQ(server.Stop(), 0);
    const int port = Start({"--quiet"});
    ASSERT_GT(port, 0);
    // Equal bytes mean the second start kept the CA, so a client that already trusts it keeps
    // working.
    EXPECT_EQ(ReadFile(tmp / "tls/ca.pem"), ca);
    EXPECT_EQ(Get(port, "/2/images/tile.png").status, 200);
}

// RunProgram waits without a deadline, so each case must be one where the program ends by itself.
TEST(ServeCommandTest, RefusesWrongUsage) {
    TempDir tmp;
    const std::string serve = Program("vistel-serve");
    WriteFile(tmp / "empty-password", "\n");
    WriteFile(tmp / "bad-rules", "/2/a.png 503\n/2/b.png teapot\n");
    // The cases expect 2 for wrong arguments, 1 when a named folder or file is unusable, and 0 for
    // help. A bad rule therefore gives 2 through --fault but 1 through --rules.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    // 70000 is a number but lies above 65535, the highest port, so the range is checked along with
    // the digits.
    const Case cases[] = {
        {{"--help"}, 0, "usage: vistel-serve --root OUT"},
        {{}, 2, "--root is required"},
        {{"--root", tmp.path(), "--user", "author"}, 2, "--user and --password-file go together"},
        {{"--root", tmp.path(), "--port", "70000"}, 2, "--port needs a number"},
        {{"--root", tmp.path(), "--fault", "/2/a.png times"}, 2, "'times' needs a number"},
        {{"--root", tmp / "missing"}, 1, "not a folder"},
        {{"--root", tmp.path(), "--rules", tmp / "bad-rules"}, 1, "line 2: unknown word 'teapot'"},
        {{"--root", tmp.path(), "--user", "author", "--password-file", tmp / "empty-password"}, 1,
         "starts with an empty line"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {serve};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const RunResult r = RunProgram(argv);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
        // Both streams are searched together, so a case need not say which one carries its
        // message.
        EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
    }
}

TEST(FaultRulesTest, ReadsEveryWordOfARule) {
    // Each numeric word gets a different value, so two swapped fields would show up below.
    auto rule = serve::ParseFaultRule(
        R"(/2/x.png 200 truncate 5 drop-after 6 extra 7 stall-after 8 delay 9 body-delay 10 header Retry-After 1 x-error "12 \"q\"" body hi times 3)");
    ASSERT_TRUE(rule) << rule.error();
    EXPECT_EQ(rule->path, "/2/x.png");
    EXPECT_EQ(rule->times, 3);
    EXPECT_FALSE(rule->always);
    const auto& r = rule->reply;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.truncateTo, 5u);
    EXPECT_EQ(r.dropAfter, 6u);
    EXPECT_EQ(r.extraBytes, 7u);
    EXPECT_EQ(r.stallAfter, 8u);
    EXPECT_EQ(r.delayMs, 9);
    EXPECT_EQ(r.bodyDelayMs, 10);
    EXPECT_EQ(r.body, "hi");
    // x-error is stored as an ordinary header beside those given with "header", in the order
    // written, and \" inside a quoted text becomes a plain quote.
    EXPECT_EQ(r.headers, (devserver::HeaderList{{"Retry-After", "1"}, {"x-error", "12 \"q\""}}));

    // Five lines give two rules: the empty line, the comment and the line of blanks are skipped.
    auto rules = serve::ParseFaultRules("\n# only a comment\n/2/a 404 always\n  \n/2/b burst 4\n");
    ASSERT_TRUE(rules) << rules.error();
    ASSERT_EQ(rules->size(), 2u);
    EXPECT_TRUE((*rules)[0].always);
    EXPECT_EQ((*rules)[0].reply.status, 404);
    EXPECT_EQ((*rules)[1].reply.status, 429);
    EXPECT_EQ((*rules)[1].times, 4);
}

TEST(FaultRulesTest, NamesWhatIsWrong) {
    const std::pair<const char*, const char*> cases[] = {
        {"2/a.png 404", "starts with the request path"},
        {"/2/a.png", "says nothing to do"},
        {"/2/a.png 42", "not an HTTP status"},
        {"/2/a.png x-error", "'x-error' needs a text"},
        {"/2/a.png x-error \"12", "no closing quote"},
        {"/2/a.png delay soon", "'delay' needs a number"},
        {"/2/a.png times 0", "needs at least 1"},
        {"/2/a.png 503 always times 2", "do not go together"},
    };
    for (const auto& [line, message] : cases) {
        auto rule = serve::ParseFaultRule(line);
        // Fatal, because error() may only be read from a failed result.
        ASSERT_FALSE(rule) << line;
        EXPECT_NE(rule.error().find(message), std::string::npos) << line << ": " << rule.error();
    }
    // One bad rule fails the whole text even though the first is valid, and the message gains the
    // line number that a single rule's error has no way to know.
    auto rules = serve::ParseFaultRules("/2/a 404\n/2/b\n");
    ASSERT_FALSE(rules);
    EXPECT_EQ(rules.error(), "line 2: the rule for /2/b says nothing to do");
}

}  // namespace
}  // namespace vistel::test
