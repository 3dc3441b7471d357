// The development server's own rules: folder serving that never leaves its root, the TLS
// files it makes, stalls that end with Stop, and what it records.
#include "devserver/dev_server.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/net/http_client.h"
#include "platform/store/files.h"

namespace vistel {
namespace {

namespace fs = std::filesystem;
using devserver::DevServer;
using devserver::Reply;
using namespace std::chrono_literals;

// Each test gets a fresh folder with a root to serve and, beside it, an outside folder whose one
// file must not be reachable through the server.
class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder; what an earlier process with the same id left is removed first.
        dir = fs::temp_directory_path() / ("vistel-devserver-test-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "root" / "2" / "prod");
        fs::create_directories(dir / "outside");
        // The blank in the file name makes a request depend on percent-decoding.
        ASSERT_TRUE(Files::WriteAtomic((dir / "root" / "2" / "prod" / "a b.json").string(), "{\"a\":1}"));
        ASSERT_TRUE(Files::WriteAtomic((dir / "outside" / "secret.txt").string(), "secret"));
        // The link lies inside the root and its target outside, so a check of the path text alone
        // would let it through.
        fs::create_symlink(dir / "outside" / "secret.txt", dir / "root" / "2" / "link.txt");
    }
    void TearDown() override {
        // The CA file set by Get is held in static state and would otherwise carry over into the
        // next test.
        HttpClient::ResetStatics();
        fs::remove_all(dir);
    }
    HttpResult Get(DevServer& s, const std::string& target) {
        // Set before every request because a test may talk to several servers, each with its own
        // CA file.
        HttpClient::SetCaFile(s.CaFile());
        return HttpClient::Get({.url = s.Url(target), .responseTimeoutMs = 5000});
    }
    fs::path dir;
};

TEST_F(DevServerTest, ServesItsFolderAndNothingOutsideIt) {
    auto s = DevServer::Start({.root = (dir / "root").string()});
    ASSERT_TRUE(s) << s.error();
    DevServer& server = **s;

    HttpResult ok = Get(server, "/2/prod/a%20b.json");
    ASSERT_TRUE(ok) << ok.error;
    EXPECT_EQ(ok.response->Header("Content-Type"), "application/json");
    EXPECT_EQ(ok.response->ReadAll(1000).value(), "{\"a\":1}");

    // The ways out tried here are plain dots, encoded dots, encoded slashes, a symbolic link and
    // backslashes. The folder, the missing file and the name with a NUL byte lie inside the root
    // and must be refused in the same way.
    for (const char* target : {"/2/../../outside/secret.txt", "/2/%2e%2e/%2e%2e/outside/secret.txt", "/2/..%2f..%2foutside%2fsecret.txt",
                               "/2/link.txt", "/2/prod", "/2/prod/missing.json", "/2/prod/a%00b.json", "/2\\..\\..\\outside"}) {
        SCOPED_TRACE(target);
        HttpResult refused = Get(server, target);
        // Checks the response and not the result, since a 404 counts as a failure of the request
        // although the server has answered.
        ASSERT_TRUE(refused.response) << refused.error;
        EXPECT_EQ(refused.response->status(), 404);
        // Several targets contain the word themselves, so this also fails if the error body
        // repeats the requested path.
        EXPECT_EQ(refused.response->ReadAll(1000).value().find("secret"), std::string::npos);
    }
    // Content in memory wins over the folder.
    server.Put("/2/prod/a b.json", "memory");
    // The content was stored under the decoded name, with a blank, and is found by a request that
    // spells it %20.
    EXPECT_EQ(Get(server, "/2/prod/a%20b.json").response->ReadAll(1000).value(), "memory");
}

// An empty file is announced as such: a body of unknown length on a kept-alive connection
// would keep every client waiting until the server gives the connection up.
TEST_F(DevServerTest, AnEmptyFileIsAnnouncedAsZeroBytesLong) {
    ASSERT_TRUE(Files::WriteAtomic((dir / "root" / "2" / "prod" / "empty.png").string(), ""));
    auto s = DevServer::Start({.root = (dir / "root").string()});
    ASSERT_TRUE(s) << s.error();
    (*s)->Put("/2/none.json", "");
    for (const char* target : {"/2/prod/empty.png", "/2/none.json"}) {
        SCOPED_TRACE(target);
        HttpResult got = Get(**s, target);
        ASSERT_TRUE(got) << got.error;
        // A length of 0 differs from no length at all; just the first tells the client that the
        // body is complete.
        EXPECT_EQ(got.response->contentLength(), 0u);
        EXPECT_EQ(got.response->ReadAll(1000).value(), "");
    }
}

TEST_F(DevServerTest, MakesATlsFolderOnceAndKeepsTheKeysPrivate) {
    const std::string tls = (dir / "tls").string();
    auto first = devserver::EnsureTlsFiles(tls);
    ASSERT_TRUE(first) << first.error();
    const std::string ca = Files::ReadAll(first->caCert).value();
    auto second = devserver::EnsureTlsFiles(tls);
    ASSERT_TRUE(second);
    EXPECT_EQ(Files::ReadAll(second->caCert).value(), ca);  // reused, not made again
    for (auto& key : {first->caKey, first->serverKey}) {
        struct stat st;
        ASSERT_EQ(::stat(key.c_str(), &st), 0);
        // The mask 077 picks the rights of group and others: mode 0600 leaves 0, while 0640 would
        // leave 040.
        EXPECT_EQ(st.st_mode & 077, 0u) << key;
    }
    // Two servers on one folder share the CA; the client trusts both through it.
    auto a = DevServer::Start({.tlsDir = tls});
    auto b = DevServer::Start({.tlsDir = tls});
    ASSERT_TRUE(a && b);
    // Both servers run at once and so need ports of their own; the different contents below show
    // that each request reached the right one.
    EXPECT_NE((*a)->port(), (*b)->port());
    (*a)->Put("/x", "a");
    (*b)->Put("/x", "b");
    EXPECT_EQ(Get(**a, "/x").response->ReadAll(10).value(), "a");
    EXPECT_EQ(Get(**b, "/x").response->ReadAll(10).value(), "b");
    // Unlike EnsureTlsFiles, this replaces files that are already there. It comes last because the
    // checks above compare against the first CA.
    EXPECT_EQ(devserver::MakeTlsFiles(tls).ok(), true);
    EXPECT_NE(Files::ReadAll(first->caCert).value(), ca);  // made afresh
}

TEST_F(DevServerTest, StopEndsStallsAndDelaysAndRecordsStayReadable) {
    // Declared before the server, as is the mutex, so both are destroyed after it; the callback
    // holds references to them.
    std::vector<std::string> seen;
    std::mutex seenMutex;
    auto s = DevServer::Start({.onRequest = [&](const devserver::RequestRecord& r) {
        // The callback may run on a server thread while the test reads the list, so both sides
        // take the lock.
        std::lock_guard lock(seenMutex);
        seen.push_back(r.target);
    }});
    ASSERT_TRUE(s);
    DevServer& server = **s;
    // Must be longer than the 1000 bytes after which the reply stalls, so that the client is left
    // waiting for the rest.
    server.Put("/stall", std::string(300000, 'x'));
    Reply stall;
    stall.stallAfter = 1000;
    Reply slow;
    // Far above the 20 s allowed for Stop below, so a Stop that sat out the delay would fail the
    // test.
    slow.delayMs = 60000;
    server.Always("/stall", stall);
    server.Always("/slow", slow);
    HttpClient::SetCaFile(server.CaFile());
    std::jthread stalled([&] {
        auto r = HttpClient::Get({.url = server.Url("/stall?x=1"), .responseTimeoutMs = 5000});
        // Read only to hold the connection in its stall; what arrives does not matter.
        if (r.response) (void)r.response->ReadAll(1 << 20);
    });
    // Only the waiting matters, not the answer.
    std::jthread delayed([&] { (void)HttpClient::Get({.url = server.Url("/slow")}); });
    // Stop may come only once a connection really hangs in its stall, or the test would prove
    // nothing about ending one.
    ASSERT_TRUE(server.WaitForStalls(1, 20s));
    ASSERT_TRUE(server.WaitForRequests("/stall", 1, 20s));
    const auto t0 = std::chrono::steady_clock::now();
    server.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 20s);
    server.Stop();  // again: nothing happens
    stalled.join();
    delayed.join();
    // Requests are counted by path without the query, while the record passed to the callback
    // keeps the whole target, /stall?x=1.
    EXPECT_EQ(server.RequestCount("/stall"), 1);
    ASSERT_FALSE(server.Requests().empty());
    std::lock_guard lock(seenMutex);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "/stall?x=1"), seen.end());
}

}  // namespace
}  // namespace vistel
