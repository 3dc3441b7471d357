// The blocking client against the development server on 127.0.0.1 (real TLS, real sockets).
#include "platform/net/http_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stop_token>
#include <thread>

#include "devserver/dev_server.h"
#include "platform/device/network.h"
#include "platform/store/files.h"

namespace vistel {
namespace {

using devserver::DevServer;
using devserver::Reply;
using namespace std::chrono_literals;

// Makes text in which a lost, repeated or swapped stretch shows. i * 7 alone would repeat every 26
// bytes; i / 1000 moves the letters on by one each 1000 bytes. Byte 0 is 'a' and byte 1 is 'h';
// byte 1000 gives 7001 % 26 = 7, again 'h', where it would be 'g' without the shift.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char('a' + (i * 7 + i / 1000) % 26);
    return s;
}

class HttpClientTest : public ::testing::Test {
protected:
    // Every test starts with a server with default options. A test that needs others calls Start
    // again, which replaces it.
    void SetUp() override { Start({}); }
    void TearDown() override {
        server.reset();
        // The CA file, the low-speed limit and the reachability are static and shared by the whole
        // process, so they are reset after each test.
        HttpClient::ResetStatics();
        Network::ResetStatics();
    }
    void Start(devserver::Options options) {
        // The old server ends before the new one starts, so its records and contents are gone;
        // contents must be put in after Start.
        server.reset();
        auto s = DevServer::Start(std::move(options));
        // Fatal for Start alone: the calling test goes on, then without a server.
        ASSERT_TRUE(s) << s.error();
        server = std::move(*s);
        HttpClient::SetCaFile(server->CaFile());
    }
    HttpRequest Req(std::string_view path) {
        HttpRequest r;
        r.url = server->Url(path);
        r.responseTimeoutMs = 5000;
        return r;
    }
    // Reads up to 64 MiB. A failed read is reported here and gives an empty string, so callers can
    // compare the result directly; a fatal check is not possible in a function that returns a
    // value.
    static std::string Body(HttpResponse& r) {
        auto all = r.ReadAll(64 << 20);
        EXPECT_TRUE(all) << all.error();
        return all ? *all : std::string();
    }
    std::unique_ptr<DevServer> server;
};

TEST_F(HttpClientTest, StreamsABodyInPiecesWithHeadersBothWays) {
    // The odd 17 bytes make the last read a partial one, as the length is no multiple of the piece
    // size.
    const std::string content = Pattern(3 * 1024 * 1024 + 17);
    server->Put("/2/big.bin", content);
    HttpRequest req = Req("/2/big.bin");
    req.headers = {{"X-Probe", "one two"}};
    HttpResult got = HttpClient::Get(req);
    ASSERT_TRUE(got) << got.error;
    HttpResponse& r = *got.response;
    EXPECT_EQ(r.status(), 200);
    EXPECT_EQ(r.statusName(), "OK");
    // Names of headers are matched without regard to case.
    EXPECT_EQ(r.Header("content-TYPE"), "application/octet-stream");
    EXPECT_EQ(r.contentLength(), content.size());
    EXPECT_FALSE(r.Header("x-error").has_value());

    std::string body;
    char piece[100000];
    size_t reads = 0;
    for (;;) {
        // A read may bring less than the buffer holds, so the loop goes by the returned count; 0
        // means the end of the body and an error is reported separately.
        auto n = r.Read(piece);
        ASSERT_TRUE(n) << n.error();
        if (*n == 0) break;
        EXPECT_LE(*n, sizeof piece);
        body.append(piece, *n);
        ++reads;
    }
    EXPECT_EQ(body, content);
    EXPECT_EQ(r.bytesRead(), content.size());
    // 3145745 bytes in pieces of at most 100000 take at least 31 reads, which shows that the body
    // is not handed over in one go.
    EXPECT_GE(reads, content.size() / sizeof piece);
    // Reading again after the end is allowed and gives 0 once more, not an error.
    auto again = r.Read(piece);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, 0u);

    auto records = server->Requests();
    ASSERT_EQ(records.size(), 1u);
    bool sawProbe = false;
    for (auto& [n, v] : records[0].headers) sawProbe |= (n == "X-Probe" && v == "one two");
    EXPECT_TRUE(sawProbe);
}

// An HttpResult can be false and still hold a response: the status, the headers and the body of an
// error answer stay readable. Callers must therefore look at response separately from success.
TEST_F(HttpClientTest, ErrorStatusesAreNetworkFailuresCarryingTheResponse) {
    struct Case {
        int status;
        // Null means that the reply has no X-Error header, and the client must then report none.
        const char* xError;
        const char* name;
    };
    const Case cases[] = {
        {400, "12 quota", "Bad Request"}, {401, nullptr, "Unauthorized"}, {403, nullptr, "Forbidden"},
        {404, nullptr, "Not Found"},      {429, "7", "Too Many Requests"}, {503, nullptr, "Service Unavailable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // A script is used up reply by reply, so each pass queues exactly the one its request
        // takes.
        server->Script("/2/e", {c.xError ? Reply::XError(c.status, c.xError) : Reply::Status(c.status)});
        HttpResult got = HttpClient::Get(Req("/2/e"));
        EXPECT_FALSE(got);
        EXPECT_EQ(got.failure, HttpFailure::Network);
        ASSERT_TRUE(got.response);
        EXPECT_EQ(got.response->status(), c.status);
        EXPECT_EQ(got.response->statusName(), c.name);
        EXPECT_EQ(got.error, "HTTP error (" + std::to_string(c.status) + ") " + c.name);
        if (c.xError) EXPECT_EQ(got.response->Header("X-Error"), c.xError);
        else EXPECT_FALSE(got.response->Header("x-error"));
        EXPECT_FALSE(Body(*got.response).empty());
    }
}

TEST_F(HttpClientTest, BadAddressesAndHeadersAreOtherFailures) {
    const std::string port = std::to_string(server->port());
    // The last but one has a port above 65535. The one with a user and password in the address is
    // refused outright, and its error must not repeat the password.
    const std::vector<std::string> urls = {
        "not an address", "ftp://127.0.0.1:" + port + "/x", "https://user:pw@127.0.0.1:" + port + "/x", "https://127.0.0.1:99999/x", "",
    };
    for (auto& url : urls) {
        SCOPED_TRACE(url);
        HttpResult got = HttpClient::Get({.url = url});
        EXPECT_EQ(got.failure, HttpFailure::Other);
        EXPECT_FALSE(got.response);
        EXPECT_EQ(got.error.find("pw"), std::string::npos);
    }
    // The line break in the first value would start a header of its own on the wire. The other two
    // names, one with a blank and one empty, are not valid header names.
    for (auto header : std::vector<std::pair<std::string, std::string>>{{"X-A", "1\r\nX-B: 2"}, {"Bad Name", "v"}, {"", "v"}}) {
        HttpRequest req = Req("/2/x");
        req.headers = {header};
        EXPECT_EQ(HttpClient::Get(req).failure, HttpFailure::Other);
    }
    // All of them were refused before anything was sent.
    EXPECT_EQ(server->Requests().size(), 0u);
}

TEST_F(HttpClientTest, NoConnectionOfflineAndUntrustedServersAreNetworkFailures) {
    server->Put("/2/a", "a");
    // Offline: nothing reaches the server.
    Network::SetReachability(NetworkReachability::NotReachable);
    HttpResult offline = HttpClient::Get(Req("/2/a"));
    EXPECT_EQ(offline.failure, HttpFailure::Network);
    EXPECT_EQ(server->RequestCount("/2/a"), 0);
    // A mobile data connection counts as online just as well.
    Network::SetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_TRUE(HttpClient::Get(Req("/2/a")));

    // A certificate from a CA that is not trusted: the system's list, or another CA file.
    HttpClient::SetCaFile({});
    // With no CA file set, the system's list decides, and it does not hold the CA the development
    // server made for itself.
    HttpResult system = HttpClient::Get(Req("/2/a"));
    EXPECT_EQ(system.failure, HttpFailure::Network);
    auto other = DevServer::Start({});
    ASSERT_TRUE(other);
    HttpClient::SetCaFile((*other)->CaFile());
    HttpResult foreign = HttpClient::Get(Req("/2/a"));
    EXPECT_EQ(foreign.failure, HttpFailure::Network);
    // The message must name the certificate, so that a wrong CA can be told apart from a server
    // that is down.
    EXPECT_NE(foreign.error.find("certificate"), std::string::npos) << foreign.error;
    EXPECT_FALSE(foreign.response);
    EXPECT_EQ(server->RequestCount("/2/a"), 1);  // only the trusted request got through

    // Nothing listens on the port any more.
    const std::string url = server->Url("/2/a");
    server->Stop();
    HttpResult refused = HttpClient::Get({.url = url, .responseTimeoutMs = 5000});
    EXPECT_EQ(refused.failure, HttpFailure::Network);
    EXPECT_FALSE(refused.response);
}

TEST_F(HttpClientTest, ResponseAndReadTimeOuts) {
    server->Put("/2/slow", Pattern(200000));
    Reply slow;
    // The server would answer after 20 s. An end within 10 s shows that the 300 ms limit stopped
    // the request and not the reply.
    slow.delayMs = 20000;
    server->Script("/2/slow", {slow});
    HttpRequest req = Req("/2/slow");
    req.responseTimeoutMs = 300;
    auto t0 = std::chrono::steady_clock::now();
    HttpResult got = HttpClient::Get(req);
    EXPECT_EQ(got.failure, HttpFailure::Network);
    EXPECT_NE(got.error.find("Timeout"), std::string::npos) << got.error;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 10s);

    Reply stall;
    // The headers and half of the body arrive, so Get succeeds and the time-out strikes later, in
    // ReadAll. bytesRead still tells how much came in before it.
    stall.stallAfter = 100000;
    server->Script("/2/slow", {stall});
    req.readTimeoutMs = 300;
    req.responseTimeoutMs = 5000;
    HttpResult stalled = HttpClient::Get(req);
    ASSERT_TRUE(stalled) << stalled.error;
    auto body = stalled.response->ReadAll(1 << 20);
    EXPECT_FALSE(body);
    EXPECT_NE(body.error().find("Timeout"), std::string::npos) << body.error();
    EXPECT_EQ(stalled.response->bytesRead(), 100000u);
    // Lets the held connection go before the server is taken down.
    server->ReleaseStalls();
}

TEST_F(HttpClientTest, ShortOverLongAndBrokenBodies) {
    const std::string content = Pattern(300000);
    server->Put("/2/f", content);
    // The three replies are used in this order, one a request. A body that is shorter or longer
    // than the content but ends properly is a success for the client: comparing it with an
    // expected size is up to the caller. Only the connection that breaks off at 150000 bytes is an
    // error.
    Reply shorter, longer, dropped;
    shorter.truncateTo = 1000;
    longer.extraBytes = 10;
    dropped.dropAfter = 150000;
    server->Script("/2/f", {shorter, longer, dropped});

    HttpResult a = HttpClient::Get(Req("/2/f"));
    ASSERT_TRUE(a);
    EXPECT_EQ(Body(*a.response), content.substr(0, 1000));

    HttpResult b = HttpClient::Get(Req("/2/f"));
    ASSERT_TRUE(b);
    EXPECT_EQ(Body(*b.response), content + std::string(10, '#'));

    HttpResult c = HttpClient::Get(Req("/2/f"));
    ASSERT_TRUE(c);
    auto broken = c.response->ReadAll(1 << 20);
    EXPECT_FALSE(broken);
    EXPECT_EQ(c.response->bytesRead(), 150000u);
}

TEST_F(HttpClientTest, BasicCredentialsAnswerTheChallengeOnce) {
    // Replaces the server from SetUp with one that asks for a password.
    Start({.user = "anna", .password = "s3cret"});
    server->Put("/2/a", "payload");

    HttpResult without = HttpClient::Get(Req("/2/a"));
    ASSERT_FALSE(without);
    ASSERT_TRUE(without.response);
    EXPECT_EQ(without.response->status(), 401);
    EXPECT_NE(without.response->Header("www-authenticate").value_or("").find("Basic"), std::string::npos);

    HttpRequest good = Req("/2/a");
    good.basic = HttpCredentials{"anna", "s3cret"};
    HttpResult with = HttpClient::Get(good);
    ASSERT_TRUE(with) << with.error;
    EXPECT_EQ(Body(*with.response), "payload");

    HttpRequest bad = Req("/2/a");
    bad.basic = HttpCredentials{"anna", "wrong"};
    HttpResult rejected = HttpClient::Get(bad);
    ASSERT_TRUE(rejected.response);
    EXPECT_EQ(rejected.response->status(), 401);
    // The rejected password must not turn up in the message, which may end up in a log.
    EXPECT_EQ(rejected.error.find("wrong"), std::string::npos);

    // Challenge first, answered once: 1 (none) + 2 (good) + 2 (bad) requests.
    auto records = server->Requests();
    // Shows that credentials are held back until the server asks: the first request of a call goes
    // without them, and a refused answer is not tried again.
    std::vector<bool> auth;
    for (auto& r : records) auth.push_back(r.hadAuthorization);
    EXPECT_EQ(auth, (std::vector<bool>{false, false, true, false, true}));
}

TEST_F(HttpClientTest, RedirectsAreFollowedOverTls) {
    server->Put("/2/new", "moved here");
    Reply moved = Reply::Status(302);
    // A Location without a host is resolved against the address of the request.
    moved.headers = {{"Location", "/2/new"}};
    // Always answers every request for the path this way, where a script would run out after its
    // replies.
    server->Always("/2/old", moved);
    HttpResult got = HttpClient::Get(Req("/2/old"));
    ASSERT_TRUE(got) << got.error;
    EXPECT_EQ(Body(*got.response), "moved here");
    // The response reports the address it finally came from, not the one asked for.
    EXPECT_EQ(got.response->url(), server->Url("/2/new"));

    Reply loop = Reply::Status(301);
    loop.headers = {{"Location", "/2/loop"}};
    server->Always("/2/loop", loop);
    HttpResult looped = HttpClient::Get(Req("/2/loop"));
    EXPECT_EQ(looped.failure, HttpFailure::Network);
    EXPECT_EQ(looped.error, "HTTP redirect (301) Moved Permanently not followed: more than 5 redirects");
    ASSERT_TRUE(looped.response);
    EXPECT_EQ(looped.response->status(), 301);
    // The first request and five followed redirects make six; the sixth answer is the one
    // returned.
    EXPECT_EQ(server->RequestCount("/2/loop"), 6);
}

// A redirect that is not followed, and any other 3xx answer, fails: its body is never taken
// for the content. The error names the status, never the Location.
TEST_F(HttpClientTest, ARedirectNotFollowedIsANetworkFailure) {
    server->Put("/2/new", "moved here");
    struct Row {
        const char* name;
        int status;
        // Without a value the reply has no Location header at all.
        std::optional<std::string> location;
        const char* error;
    };
    // Each reason for not following has its own ending in the message. 304 is a 3xx status but no
    // redirect, so it has no reason appended.
    const Row rows[] = {
        {"to plain http", 302, "http://127.0.0.1:1/2/new", "HTTP redirect (302) Found not followed: not to https"},
        {"without a Location", 307, std::nullopt, "HTTP redirect (307) Temporary Redirect not followed: no Location"},
        {"to another scheme", 301, "ftp://127.0.0.1/2/new",
         "HTTP redirect (301) Moved Permanently not followed: an unusable Location"},
        {"not a redirect", 304, std::nullopt, "HTTP redirect (304) Not Modified not followed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reply r = Reply::Status(row.status);
        // Looks like a usable listing, so a client that took the body for content would have
        // something to hand on.
        r.body = R"({"assets":[]})";
        if (row.location) r.headers = {{"Location", *row.location}};
        server->Always("/2/r", r);
        HttpResult got = HttpClient::Get(Req("/2/r"));
        EXPECT_FALSE(got);
        EXPECT_EQ(got.failure, HttpFailure::Network);
        EXPECT_EQ(got.error, row.error);
        ASSERT_TRUE(got.response);
        EXPECT_EQ(got.response->status(), row.status);
    }
}

// Below the low-speed limit for long enough, a body fails; a slow body above it is read whole.
TEST_F(HttpClientTest, ATricklingBodyFailsAtTheLowSpeedLimit) {
    // The limit holds for the whole process until TearDown resets it. The first reply runs at 100
    // bytes a second, far below 2000, and the second at 4096 bytes every 100 ms, far above.
    HttpClient::SetLowSpeedLimit({.bytesPerSecond = 2000, .seconds = 2});
    const std::string content = Pattern(200000);
    server->Put("/2/t", content);
    Reply trickle;  // 100 bytes a second: 2000 s for the whole body
    trickle.bodyPieceBytes = 100;
    trickle.bodyDelayMs = 1000;
    Reply slow;  // about 40 KiB a second
    // 200000 bytes make 49 pieces and take nearly 5 s, longer than the 2 s window, so the rule is
    // really applied to this body and lets it pass.
    slow.bodyPieceBytes = 4096;
    slow.bodyDelayMs = 100;
    server->Script("/2/t", {trickle, slow});

    HttpRequest req = Req("/2/t");
    // 0 switches the read time-out off.
    req.readTimeoutMs = 0;  // only the low-speed rule ends it
    HttpResult trickled = HttpClient::Get(req);
    // The headers come at once, so the request itself succeeds and the failure belongs to the
    // body.
    ASSERT_TRUE(trickled) << trickled.error;
    auto body = trickled.response->ReadAll(1 << 20);
    ASSERT_FALSE(body);
    EXPECT_NE(body.error().find("too slow"), std::string::npos) << body.error();
    EXPECT_LT(trickled.response->bytesRead(), content.size());

    HttpResult moving = HttpClient::Get(req);
    ASSERT_TRUE(moving) << moving.error;
    EXPECT_EQ(Body(*moving.response), content);
}

// The headers count too: a server that never answers is cut off without a response time-out.
TEST_F(HttpClientTest, ASilentServerFailsAtTheLowSpeedLimit) {
    HttpClient::SetLowSpeedLimit({.bytesPerSecond = 100, .seconds = 1});
    server->Put("/2/q", "late");
    Reply late;
    late.delayMs = 60000;
    server->Script("/2/q", {late});
    HttpRequest req = Req("/2/q");
    // Without this time-out only the low-speed rule can end the wait before the 60 s delay is
    // over.
    req.responseTimeoutMs = 0;
    HttpResult got = HttpClient::Get(req);
    EXPECT_EQ(got.failure, HttpFailure::Network);
    EXPECT_NE(got.error.find("too slow"), std::string::npos) << got.error;
    EXPECT_FALSE(got.response);
}

// Credentials are for the host that asked for them: a redirect to another host (another
// name, or another port) carries neither the Basic credentials nor an Authorization header.
TEST_F(HttpClientTest, ARedirectToAnotherHostCarriesNoCredentials) {
    Start({.user = "anna", .password = "s3cret"});
    // Shares the TLS folder, and so the CA, with the first server, so the redirect cannot fail on
    // its certificate. It also accepts the same credentials: if they were passed on, the answer
    // would be 200 and not 401.
    auto other = DevServer::Start({.tlsDir = server->Tls().dir, .user = "anna", .password = "s3cret"});
    ASSERT_TRUE(other) << other.error();
    (*other)->Put("/2/b", "elsewhere");
    server->Put("/2/same", "here");
    const std::string port = std::to_string((*other)->port());
    struct Row {
        const char* name;
        std::string location;
    };
    // The first row changes both the name and the port. The second keeps the name and changes the
    // port alone, which is already another server.
    const Row rows[] = {
        {"another name", "https://localhost:" + port + "/2/b"},
        {"another port", "https://127.0.0.1:" + port + "/2/b"},
    };
    for (const Row& row : rows) {
        // Credentials can travel in two ways, as Basic credentials answering a challenge or as a
        // header set by the caller, and both must stop at the redirect.
        for (bool asHeader : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (asHeader ? ", Authorization header" : ", Basic credentials"));
            Reply moved = Reply::Status(302);
            moved.headers = {{"Location", row.location}};
            server->Always("/2/a", moved);
            // The other server keeps its records over all four passes, so each pass counts from
            // here.
            const size_t before = (*other)->Requests().size();
            HttpRequest req = Req("/2/a");
            if (asHeader) req.headers = {{"Authorization", BasicAuthorization("anna", "s3cret")}};
            else req.basic = HttpCredentials{"anna", "s3cret"};
            HttpResult got = HttpClient::Get(req);
            ASSERT_TRUE(got.response) << got.error;
            EXPECT_EQ(got.response->status(), 401) << "the other host's challenge goes unanswered";
            auto records = (*other)->Requests();
            // Exactly one more request: the 401 was not followed by a second try with the
            // password.
            ASSERT_EQ(records.size(), before + 1);
            EXPECT_FALSE(records.back().hadAuthorization);
        }
    }
    // A redirect on the same host keeps them.
    Reply moved = Reply::Status(302);
    moved.headers = {{"Location", "/2/same"}};
    server->Always("/2/a", moved);
    HttpRequest req = Req("/2/a");
    req.basic = HttpCredentials{"anna", "s3cret"};
    HttpResult got = HttpClient::Get(req);
    ASSERT_TRUE(got) << got.error;
    EXPECT_EQ(Body(*got.response), "here");
}

TEST_F(HttpClientTest, AStopEndsAStalledRead) {
    server->Put("/2/s", Pattern(500000));
    Reply stall;
    stall.stallAfter = 1000;
    server->Always("/2/s", stall);
    std::stop_source stop;
    HttpRequest req = Req("/2/s");
    // With the read time-out off, the stop request is what has to end the read.
    req.readTimeoutMs = 0;
    req.stop = stop.get_token();
    HttpResult got = HttpClient::Get(req);
    ASSERT_TRUE(got) << got.error;
    // Waits until the server reports the stall, so the stop meets a read that is already blocked.
    // As a jthread declared after the response, it is joined before the response goes away.
    std::jthread stopper([&] {
        ASSERT_TRUE(server->WaitForStalls(1, 10s));
        stop.request_stop();
    });
    auto body = got.response->ReadAll(1 << 20);
    EXPECT_FALSE(body);
    // A stop has a message of its own and is not reported as a time-out or a broken connection.
    EXPECT_EQ(body.error(), "the request was aborted");
}

TEST_F(HttpClientTest, RequestsInARowToOneServerShareOneConnection) {
    for (int i = 0; i < 20; ++i) server->Put("/2/f" + std::to_string(i), Pattern(1000 + size_t(i)));
    for (int i = 0; i < 20; ++i) {
        HttpResult got = HttpClient::Get(Req("/2/f" + std::to_string(i)));
        ASSERT_TRUE(got) << got.error;
        // Reading the body to its end is what frees the connection for the next request; the
        // differing lengths would show bytes left over from the one before.
        EXPECT_EQ(Body(*got.response), Pattern(1000 + size_t(i))) << i;
    }
    // A handshake is made once a connection, so twenty requests with one handshake shared it.
    EXPECT_EQ(server->Handshakes(), 1);
    // A response dropped before its end closes its connection; the next request opens another.
    server->Put("/2/big", Pattern(4 << 20));
    {
        // The inner block destroys the response after at most 1000 of its 4 MiB. The rest would
        // still be on its way, so this connection cannot serve another request.
        HttpResult got = HttpClient::Get(Req("/2/big"));
        ASSERT_TRUE(got) << got.error;
        char piece[1000];
        ASSERT_TRUE(got.response->Read(piece));
    }
    HttpResult after = HttpClient::Get(Req("/2/f0"));
    ASSERT_TRUE(after) << after.error;
    EXPECT_EQ(Body(*after.response), Pattern(1000));
    // One connection for the twenty requests and the dropped one, and a new one for the last.
    EXPECT_EQ(server->Handshakes(), 2);
}

TEST_F(HttpClientTest, AServerThatClosesItsConnectionsMidwayIsFollowedOnNewOnes) {
    // The server closes a connection after three answers. The client has to notice that on its own
    // and connect again without an error reaching the caller.
    Start({.keepAliveRequests = 3});
    for (int i = 0; i < 10; ++i) server->Put("/2/f" + std::to_string(i), Pattern(500 + size_t(i)));
    for (int i = 0; i < 10; ++i) {
        HttpResult got = HttpClient::Get(Req("/2/f" + std::to_string(i)));
        ASSERT_TRUE(got) << i << ": " << got.error;
        EXPECT_EQ(Body(*got.response), Pattern(500 + size_t(i))) << i;
    }
    // Ten requests split into 3 + 3 + 3 + 1, which makes four connections.
    EXPECT_EQ(server->Handshakes(), 4) << "three requests a connection";
    EXPECT_GE(server->ResumedHandshakes(), 1) << "later connections resume the TLS session";
}

TEST_F(HttpClientTest, CredentialsStayWithTheirServerWhenConnectionsAreReused) {
    Start({.user = "anna", .password = "s3cret"});
    // Asks for no credentials but shares the CA, so both servers can be reached with the one CA
    // file set.
    auto other = DevServer::Start({.tlsDir = server->Tls().dir});
    ASSERT_TRUE(other) << other.error();
    (*other)->Put("/2/b", "b");
    server->Put("/2/a", "a");
    // The second round runs on connections kept from the first, where settings left over from the
    // other server would show.
    for (int round = 0; round < 2; ++round) {
        HttpRequest a = Req("/2/a");
        a.basic = HttpCredentials{"anna", "s3cret"};
        // Given in both forms at once, so either of them leaking to the other server is caught.
        a.headers = {{"Authorization", BasicAuthorization("anna", "s3cret")}};
        HttpResult gotA = HttpClient::Get(a);
        ASSERT_TRUE(gotA) << gotA.error;
        EXPECT_EQ(Body(*gotA.response), "a");
        HttpRequest b;
        b.url = (*other)->Url("/2/b");
        HttpResult gotB = HttpClient::Get(b);
        ASSERT_TRUE(gotB) << gotB.error;
        EXPECT_EQ(Body(*gotB.response), "b");
    }
    for (auto& r : (*other)->Requests()) EXPECT_FALSE(r.hadAuthorization) << r.target;
    // One handshake a server over both rounds confirms that the connections were in fact reused.
    EXPECT_EQ((*other)->Handshakes(), 1);
    EXPECT_EQ(server->Handshakes(), 1);
}

TEST_F(HttpClientTest, ConcurrentCallsFromManyThreads) {
    std::vector<std::string> contents;
    for (int i = 0; i < 8; ++i) {
        // Each body has its own length, 100000, 104099 and so on, so bodies mixed up between
        // threads do not pass.
        contents.push_back(Pattern(100000 + i * 4099));
        server->Put("/2/f" + std::to_string(i), contents.back());
    }
    // Sized before the threads start. Each thread writes just its own element and the vector does
    // not grow, so no lock is needed.
    std::vector<std::string> bodies(8);
    {
        // The block ends the life of the threads, and a jthread joins when destroyed, so all
        // bodies are complete before they are compared.
        std::vector<std::jthread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&, i] {
                HttpResult got = HttpClient::Get(Req("/2/f" + std::to_string(i)));
                // A failed request leaves its element empty; the comparison below then reports it
                // by its index.
                if (got) bodies[i] = got.response->ReadAll(1 << 20).value();
            });
    }
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bodies[i], contents[i]) << i;
}

// A plain-HTTP listener on 127.0.0.1: answers every connection with `reply` and keeps the
// request heads it read.
class PlainListener {
public:
    explicit PlainListener(std::string reply) : m_reply(std::move(reply)) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and the system picks a free one; getsockname reads back which.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_fd, 8);
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        // Started last, with the socket already listening: a client can connect as soon as the
        // constructor returns, even before the thread reaches accept.
        m_thread = std::jthread([this](std::stop_token stop) {
            while (!stop.stop_requested()) {
                int c = ::accept(m_fd, nullptr, nullptr);
                // The way out of the loop: accept blocks without looking at the stop token, and
                // the shutdown in the destructor makes it fail.
                if (c < 0) return;
                std::string head;
                char buf[4096];
                // A head ends with an empty line and may arrive in several pieces. A client that
                // closes early ends the loop too, and what came is kept.
                while (head.find("\r\n\r\n") == std::string::npos) {
                    ssize_t n = ::read(c, buf, sizeof buf);
                    if (n <= 0) break;
                    head.append(buf, size_t(n));
                }
                {
                    // The head is stored before the reply is written, so a test that has its
                    // answer is certain to find the head in Heads.
                    std::lock_guard lock(m_mutex);
                    m_heads.push_back(head);
                }
                ssize_t ignored = ::write(c, m_reply.data(), m_reply.size());
                (void)ignored;
                ::close(c);
            }
        });
    }
    ~PlainListener() {
        // Requested before the socket is shut down, so a thread that is still busy with a
        // connection leaves its loop afterwards.
        m_thread.request_stop();
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
    }
    std::vector<std::string> Heads() {
        // Hands out a copy made under the lock, as the thread may add a head at any time.
        std::lock_guard lock(m_mutex);
        return m_heads;
    }
    int port = 0;

private:
    std::string m_reply;
    int m_fd = -1;
    std::mutex m_mutex;
    std::vector<std::string> m_heads;
    // Declared last, so it is destroyed first: its join happens while the mutex, the heads and the
    // reply still exist.
    std::jthread m_thread;
};

TEST(HttpClientPlain, CredentialsNeverGoOverPlainHttp) {
    PlainListener ok("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    HttpRequest req;
    req.url = "http://127.0.0.1:" + std::to_string(ok.port) + "/2/AR_media_uploads.json";
    // Spelled in capitals, since a header name is the same in any case and must be dropped in this
    // form too. The second header shows that the others are still sent.
    req.headers = {{"AUTHORIZATION", "Basic dTpw"}, {"X-Other", "kept"}};
    // Set alongside the header, so both ways of giving credentials are covered by the one request.
    req.basic = HttpCredentials{"u", "p"};
    HttpResult got = HttpClient::Get(req);
    ASSERT_TRUE(got) << got.error;
    EXPECT_EQ(got.response->ReadAll(10).value(), "ok");
    auto heads = ok.Heads();
    ASSERT_EQ(heads.size(), 1u);
    // Leaving out the first letter catches both Authorization and authorization; the next line
    // looks for the spelling used above.
    EXPECT_EQ(heads[0].find("uthorization"), std::string::npos) << heads[0];
    EXPECT_EQ(heads[0].find("UTHORIZATION"), std::string::npos) << heads[0];
    EXPECT_NE(heads[0].find("X-Other: kept"), std::string::npos);

    // A Basic challenge over plain HTTP is the answer, not a prompt to send the password.
    PlainListener challenge("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // The request is used again with its credentials and headers, only the address changes.
    req.url = "http://127.0.0.1:" + std::to_string(challenge.port) + "/2/x";
    HttpResult refused = HttpClient::Get(req);
    ASSERT_TRUE(refused.response);
    EXPECT_EQ(refused.response->status(), 401);
    // A single request means that the client took the 401 as final and did not come back with an
    // answer to the challenge.
    ASSERT_EQ(challenge.Heads().size(), 1u);
    EXPECT_EQ(challenge.Heads()[0].find("uthorization"), std::string::npos);
}

TEST(HttpText, BasicAuthorizationUsesIso88591) {
    EXPECT_EQ(BasicAuthorization("Aladdin", "open sesame"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    // "ü" is one byte (0xFC); "€" has no ISO-8859-1 form and becomes "?".
    EXPECT_EQ(BasicAuthorization("\xC3\xBC", "\xE2\x82\xAC"), "Basic " + Base64Encode(std::string("\xFC:?")));
    // With both parts empty, the colon between them is still encoded.
    EXPECT_EQ(BasicAuthorization("", ""), "Basic Og==");
}

TEST(HttpText, UrlsAreEncodedOnlyWhereTheyMustBe) {
    // Sequences that are already encoded stay, so %41 is not encoded twice, while a % without two
    // hex digits after it becomes %25. Square brackets stay in an IPv6 host but are encoded in a
    // query. A double slash in the path is kept, and a character outside ASCII is encoded byte by
    // byte: C3 BC gives %C3%BC.
    const std::pair<std::string, std::string> cases[] = {
        {"https://h/2/AR_media_uploads.json", "https://h/2/AR_media_uploads.json"},
        {"https://h/2//assetbundles/Android/a_b", "https://h/2//assetbundles/Android/a_b"},
        {"https://h/i?events=[{\"key\":\"a b\"}]", "https://h/i?events=%5B%7B%22key%22:%22a%20b%22%7D%5D"},
        {"https://h/x?a=%41%zz%", "https://h/x?a=%41%25zz%25"},
        {"https://[::1]:8/p", "https://[::1]:8/p"},
        {"https://h/\xC3\xBC", "https://h/%C3%BC"},
    };
    for (auto& [in, out] : cases) EXPECT_EQ(EncodeUrlForSending(in), out) << in;
}

}  // namespace
}  // namespace vistel
