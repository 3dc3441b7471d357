// deploy/nginx.conf under a real nginx on 127.0.0.1: a test CA, a password file, a packed
// tree, and requests through the application's HTTP client. nginx runs as the test's own
// user, with everything it writes under a temporary prefix.

#include <arpa/inet.h>
#include <crypt.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <thread>

#include "devserver/test_ca.h"
#include "pack/packer.h"
#include "platform/net/http_client.h"
#include "tools/content_fixture.h"
#include "tools/pack_outcome.h"
#include "tools/server_process.h"

namespace vistel::test {
namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";
const HttpCredentials kAuthor{"author", "correct horse"};

// A port nobody listens on right now (nginx may still lose it to a race; Start retries).
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// One "user:hash" line with a SHA-512 crypt hash and a fresh salt, as `openssl passwd -6` makes.
std::string HtpasswdLine(const HttpCredentials& c) {
    char* salt = crypt_gensalt_ra("$6$", 0, nullptr, 0);
    struct crypt_data data {};
    const char* hash = salt ? crypt_r(c.password.c_str(), salt, &data) : nullptr;
    std::free(salt);
    return c.user + ":" + (hash ? hash : "") + "\n";
}

// Replaces the one occurrence of `from`; fails the test when it is not there exactly once,
// so that a changed deploy/nginx.conf cannot leave production values in the test's copy.
void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << "deploy/nginx.conf no longer has: " << from;
    ASSERT_EQ(text.find(from, at + 1), std::string::npos) << "deploy/nginx.conf has twice: " << from;
    text.replace(at, from.size(), to);
}

class NginxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kNginx)) << "nginx is missing: ./dev setup installs nginx-light";
        WriteFixture(src);
        pack::PackOptions options;
        options.src = src.path();
        options.out = out.path();
        options.sync = false;
        ASSERT_TRUE(Packed(pack::Packer::Pack(options)));
        auto tls = devserver::MakeTlsFiles(prefix / "tls");
        ASSERT_TRUE(tls) << tls.error();
        HttpClient::SetCaFile(tls->caCert);
        WriteFile(prefix / "htpasswd", HtpasswdLine(kAuthor));
        ASSERT_NE(ReadFile(prefix / "htpasswd").find(":$6$"), std::string::npos);
        ASSERT_NO_FATAL_FAILURE(StartNginx(*tls));
    }
    void TearDown() override {
        nginx.Stop();
        HttpClient::ResetStatics();
    }

    void WriteConfig(const devserver::TlsFiles& tls, int listenPort) {
        std::string site = ReadFile(VISTEL_DEPLOY_DIR "/nginx.conf");
        ASSERT_FALSE(site.empty());
        ReplaceOnce(site, "listen 443 ssl http2;", "listen 127.0.0.1:" + std::to_string(listenPort) + " ssl http2;");
        ReplaceOnce(site, "listen [::]:443 ssl http2;", "");
        ReplaceOnce(site, "/etc/ssl/vistel/fullchain.pem", tls.serverCert);
        ReplaceOnce(site, "/etc/ssl/vistel/privkey.pem", tls.serverKey);
        ReplaceOnce(site, "/srv/vistel/served", out.path());
        ReplaceOnce(site, "/etc/nginx/vistel.htpasswd", prefix / "htpasswd");
        WriteFile(prefix / "site.conf", site);

        // What Debian's /etc/nginx/nginx.conf gives a site, with every path nginx writes
        // moved under the prefix so that no privilege is needed.
        const std::string p = prefix.path();
        std::string main = "daemon off;\nmaster_process on;\nworker_processes 1;\n";
        main += "pid " + p + "/nginx.pid;\nerror_log " + p + "/error.log info;\n";
        // Run as root (in a container), the workers would otherwise drop to an account
        // that cannot enter the test's private folders.
        if (::geteuid() == 0) main += "user root root;\n";
        main += "events { worker_connections 64; }\nhttp {\n";
        main += "  sendfile on;\n  tcp_nopush on;\n  types_hash_max_size 2048;\n";
        main += "  include /etc/nginx/mime.types;\n  default_type application/octet-stream;\n";
        main += "  access_log " + p + "/access.log;\n";
        for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
            main += "  " + std::string(temp) + "_temp_path " + p + "/temp/" + temp + ";\n";
        }
        main += "  include " + p + "/site.conf;\n}\n";
        WriteFile(prefix / "nginx.conf", main);
        fs::create_directories(prefix / "temp");
    }

    void StartNginx(const devserver::TlsFiles& tls) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            port = FreePort();
            ASSERT_GT(port, 0);
            ASSERT_NO_FATAL_FAILURE(WriteConfig(tls, port));
            const RunResult check = RunProgram({kNginx, "-t", "-q", "-p", prefix.path() + "/", "-c",
                                                prefix / "nginx.conf", "-e", prefix / "check.log"});
            ASSERT_EQ(check.exitCode, 0) << check.err << ReadFile(prefix / "check.log");
            ASSERT_TRUE(nginx.Start({kNginx, "-p", prefix.path() + "/", "-c", prefix / "nginx.conf", "-e",
                                     prefix / "error.log"},
                                    prefix / "nginx.stderr"));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!nginx.Exited() && !Accepts(port) && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::yield();
            }
            if (!nginx.Exited() && Accepts(port)) return;
            const std::string log = ReadFile(prefix / "error.log");
            nginx.Stop();
            if (log.find("Address already in use") == std::string::npos) FAIL() << "nginx did not start:\n" << log;
        }
        FAIL() << "no free port for nginx";
    }

    struct Got {
        int status = 0;
        std::string body;
        std::optional<std::string> challenge, contentType, cacheControl;
    };
    Got Get(const std::string& path, std::optional<HttpCredentials> basic = {}) {
        HttpRequest req;
        req.url = "https://127.0.0.1:" + std::to_string(port) + path;
        req.responseTimeoutMs = 10000;
        req.basic = std::move(basic);
        HttpResult r = HttpClient::Get(std::move(req));
        Got got;
        EXPECT_TRUE(r.response) << path << ": " << r.error;
        if (!r.response) return got;
        got.status = r.response->status();
        got.challenge = r.response->Header("WWW-Authenticate");
        got.contentType = r.response->Header("Content-Type");
        got.cacheControl = r.response->Header("Cache-Control");
        if (auto all = r.response->ReadAll(1 << 20)) got.body = *all;
        return got;
    }

    TempDir src, out, prefix;
    ServerProcess nginx;
    int port = 0;
};

TEST_F(NginxTest, ServesTheAssetListAndFilesToTheApplicationsClient) {
    const Got list = Get("/2/AR_media_uploads.json", kAuthor);
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(list.body, ReadFile(out / "2/AR_media_uploads.json"));
    EXPECT_EQ(list.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(list.cacheControl, "no-cache");

    const Got file = Get("/2/images/tile.png", kAuthor);
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, "123456789");
    EXPECT_EQ(file.contentType, "image/png");
    EXPECT_EQ(Get("/2/prod.a/media/clip.mp4", kAuthor).status, 200);  // an empty file is still a file

    // As the application asks for a scene archive: two slashes after the endpoint.
    const Got archive = Get("/2//assetbundles/Android/prod_a", kAuthor);
    EXPECT_EQ(archive.status, 200);
    EXPECT_EQ(archive.body, ReadFile(out / "2/assetbundles/Android/prod_a"));
    EXPECT_EQ(archive.contentType, "application/zip");
}

TEST_F(NginxTest, AsksForCredentialsAndServesNothingElse) {
    const Got anonymous = Get("/2/AR_media_uploads.json");
    EXPECT_EQ(anonymous.status, 401);
    EXPECT_EQ(anonymous.challenge, "Basic realm=\"vistel\"");
    EXPECT_EQ(Get("/2/images/tile.png").status, 401);
    EXPECT_EQ(Get("/2/images/tile.png", HttpCredentials{"author", "wrong horse"}).status, 401);
    EXPECT_EQ(Get("/2/images/tile.png", HttpCredentials{"nobody", "correct horse"}).status, 401);

    EXPECT_EQ(Get("/2/images/missing.png", kAuthor).status, 404);
    // vistel-pack's lock file sits next to the tree, outside what is served.
    ASSERT_TRUE(fs::exists(out / ".vistel-pack.lock"));
    EXPECT_EQ(Get("/.vistel-pack.lock", kAuthor).status, 404);
    const Got folder = Get("/2/images/", kAuthor);  // no listings
    EXPECT_EQ(folder.status, 404);
    EXPECT_EQ(folder.body.find("tile.png"), std::string::npos);
}

// Only reads: anything but GET (and HEAD) is refused, also for the archives' location.
TEST_F(NginxTest, RefusesEveryMethodButReading) {
    for (const char* method : {"POST", "PUT", "DELETE"}) {
        for (const char* path : {"/2/images/tile.png", "/2//assetbundles/Android/prod_a"}) {
            const RunResult r = RunProgram({"/usr/bin/curl", "-s", "-o", "/dev/null", "-w", "%{http_code}",
                                            "--cacert", prefix / "tls/ca.pem", "-u", "author:correct horse",
                                            "-X", method, "--data", "x",
                                            "https://127.0.0.1:" + std::to_string(port) + path});
            EXPECT_EQ(r.out, "403") << method << " " << path << ": " << r.err;
        }
    }
    EXPECT_EQ(ReadFile(out / "2/images/tile.png"), "123456789");
}

TEST_F(NginxTest, RefusesLinksPlantedInTheTree) {
    WriteFile(prefix / "elsewhere.txt", "not content");
    fs::create_symlink(prefix / "elsewhere.txt", out / "2/images/planted.png");
    const Got planted = Get("/2/images/planted.png", kAuthor);
    EXPECT_EQ(planted.status, 404);
    EXPECT_EQ(planted.body.find("not content"), std::string::npos);
}

}  // namespace
}  // namespace vistel::test
