// A product's downloads cut off by a kill: the vistel program taps the start promotion of
// the packed demo catalogue (it opens a product) while the server holds every product file
// and archive half sent, is killed with SIGKILL, and starts again offline. Nothing
// half-written counts as on the device: no archive version is recorded or cached, no
// partial copy is kept, and the product's tile says it is not there.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devserver/dev_server.h"
#include "support/served_demo.h"

namespace vistel::test {
namespace {

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ProductKill : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PackDemo(src.path(), out.path()));
        ASSERT_NO_FATAL_FAILURE(ServeDemo(out.path(), server));
        const char* bin = std::getenv("VISTEL_BIN_DIR");
        program = (bin && *bin ? fs::path(bin) : fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin") /
                  "vistel";
        data = fs::path(tmp.path()) / "data";
    }

    std::vector<std::string> Args(std::vector<std::string> more) const {
        std::vector<std::string> args = {program.string(), "run", "--headless", "--content-host",
                                         "127.0.0.1:" + std::to_string(server->port()), "--ca-file",
                                         server->CaFile(), "--data-dir", data.string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    // Starts the program with its standard error in `err`.
    pid_t Spawn(std::vector<std::string> args, const fs::path& err, const fs::path& out = "/dev/null") const {
        pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) ::_exit(127);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return pid;
    }
    static int Wait(pid_t pid, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) != pid) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempDir src, out, tmp;
    std::unique_ptr<devserver::DevServer> server;
    fs::path program, data;
};

TEST_F(ProductKill, AKillDuringAProductsDownloadsLeavesNothingThatCountsAsThere) {
    // Every product's folder files and archive stop half way.
    devserver::Reply half;
    half.stallAfter = 200;
    const fs::path served = fs::path(out.path()) / "2";
    for (const auto& product : kDemoProducts) {
        server->Always("/2//assetbundles/Android/" + ArchiveName(product), half);
        if (fs::exists(served / product / "media"))
            for (auto& e : fs::directory_iterator(served / product / "media"))
                server->Always("/2/" + product + "/media/" + e.path().filename().string(), half);
    }
    const fs::path script = fs::path(tmp.path()) / "open.script";
    // The start promotions cover the grid until they are closed.
    const std::string toGrid = "wait main\ntap PromoPanelCanvas/Page/Close\nwait grid\nwait 1\n";
    std::ofstream(script) << toGrid << "tap 540 560\nwait 120\n";
    const fs::path firstErr = fs::path(tmp.path()) / "first.err";
    pid_t first = Spawn(Args({"--answer", "lang=EN,consent=no", "--script", script.string(), "--timeout", "150"}),
                        firstErr);
    ASSERT_TRUE(server->WaitForStalls(1, std::chrono::seconds(90))) << Slurp(firstErr);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(first, SIGKILL);
    Wait(first, 10);
    const std::string firstLog = Slurp(firstErr);
    ASSERT_NE(firstLog.find("Log: LoadProduct : "), std::string::npos) << firstLog;
    const std::string opened = firstLog.substr(firstLog.find("Log: LoadProduct : ") + 19,
                                               firstLog.find('\n', firstLog.find("Log: LoadProduct : ")) -
                                                   firstLog.find("Log: LoadProduct : ") - 19);
    server->ReleaseStalls();

    // Offline again: the tile of the product that was being fetched is not on the device.
    const fs::path again = fs::path(tmp.path()) / "again.script";
    std::ofstream(again) << toGrid;
    const fs::path secondErr = fs::path(tmp.path()) / "second.err";
    pid_t second = Spawn(Args({"--network", "offline", "--script", again.string(), "--timeout", "60"}), secondErr);
    EXPECT_EQ(Wait(second, 90), 0) << Slurp(secondErr);
    const std::string log = Slurp(secondErr);
    EXPECT_NE(log.find("Err: Product scene not ready : " + opened), std::string::npos) << log;
    EXPECT_EQ(log.find("LoadSceneAsync attached"), std::string::npos);
    // No archive cached, no version recorded, no partial copy of a folder file kept.
    for (auto& e : fs::recursive_directory_iterator(data)) {
        const std::string name = e.path().filename().string();
        EXPECT_FALSE(e.path().extension() == ".zip") << e.path();
        if (e.path().parent_path().filename() == "vistel" && fs::exists(served / opened / "media" / name)) {
            EXPECT_EQ(fs::file_size(e.path()), fs::file_size(served / opened / "media" / name)) << e.path();
        }
    }
    const fs::path versions = fs::path(tmp.path()) / "versions.out";
    pid_t get = Spawn({program.string(), "prefs", "--data-dir", data.string(), "get", "vistelAssetBundleInfos"},
                      fs::path(tmp.path()) / "prefs.err", versions);
    Wait(get, 30);
    EXPECT_EQ(Slurp(versions).find(opened), std::string::npos) << Slurp(versions);
}

}  // namespace
}  // namespace vistel::test
