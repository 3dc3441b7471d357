/*
 * Runs a benchmark and its TLS server as two processes of one executable. The parent makes the TLS
 * files, spawns itself with `--serve` and polls a port file under the root; the child writes that
 * file once its server has started, then blocks on standard input. The pipe to that input sets the
 * child's lifetime: when the parent's end closes, the child returns. ServedBenchmarkMain puts this
 * around the benchmarks, with a temporary folder as the root.
 */
#include "support/child_server.h"

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "devserver/dev_server.h"
#include "platform/store/files.h"

extern char** environ;

namespace vistel::bench {

namespace fs = std::filesystem;

std::optional<int> ChildServer::ServeIfChild(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[1], "--serve") != 0) return std::nullopt;
    const std::string root = argv[2], portFile = argv[3];
    devserver::Options options;
    options.root = root;
    options.tlsDir = root + "/tls";
    // One connection carries a whole run of requests, for the program and for its reference.
    options.keepAliveRequests = 1000000;
    auto server = devserver::DevServer::Start(options);
    if (!server) {
        std::fprintf(stderr, "server: %s\n", server.error().c_str());
        return 1;
    }
    if (!Files::WriteAtomic(portFile, std::to_string((*server)->port()))) return 1;
    char c;
    // Input is discarded; the loop ends when read returns 0, once the pipe has no write end left,
    // or -1 on an error.
    while (::read(0, &c, 1) > 0) {
    }
    return 0;
}

bool ChildServer::Start(const fs::path& root) {
    auto tls = devserver::MakeTlsFiles((root / "tls").string());
    if (!tls) return false;
    m_caFile = tls->caCert;

    // The program's own file, also when a profiler runs it.
    std::error_code ec;
    const std::string self = fs::read_symlink("/proc/self/exe", ec).string();
    int pipeFds[2];
    if (self.empty() || ::pipe(pipeFds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    // Without this the child would hold a write end of its own input and never see it close.
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    const std::string rootText = root.string(), portFile = (root / "port").string();
    const char* argv[] = {self.c_str(), "--serve", rootText.c_str(), portFile.c_str(), nullptr};
    const int rc = ::posix_spawn(&m_pid, self.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[0]);
    if (rc != 0) {
        m_pid = 0;
        ::close(pipeFds[1]);
        return false;
    }
    m_stdin = pipeFds[1];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        // A missing or empty file means not ready yet. After 30 s without a port, the pid and pipe
        // stay set, so that Stop can still end the child.
        if (auto text = Files::ReadAll(portFile); text && !text->empty()) {
            m_port = std::atoi(text->c_str());
            return m_port > 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void ChildServer::Stop() {
    // Must precede waitpid: the child waits for this close, so the reverse order would block.
    if (m_stdin >= 0) ::close(m_stdin);
    m_stdin = -1;
    if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
    m_pid = 0;
}

int ServedBenchmarkMain(int argc, char** argv, const char* name, fs::path& dir, ChildServer& server, bool (*fill)()) {
    // Comes first because the child runs this same main, and would otherwise make a folder and
    // spawn a child of its own.
    if (auto code = ChildServer::ServeIfChild(argc, argv)) return *code;
    auto stop = [&] {
        server.Stop();
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    };
    std::string pattern = "/tmp/" + std::string(name) + "-XXXXXX";
    bool started = ::mkdtemp(pattern.data()) != nullptr;
    // mkdtemp has filled in the X's in place. `dir` is set only on success, so that stop has
    // nothing to remove otherwise.
    if (started) dir = pattern;
    started = started && fill() && server.Start(dir);
    if (!started) {
        std::fprintf(stderr, "cannot start the server\n");
        stop();
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stop();
    return 0;
}

}  // namespace vistel::bench
