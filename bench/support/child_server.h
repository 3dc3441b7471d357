#pragma once
// A development TLS server in a child process: the benchmark program run again as
// "PROGRAM --serve ROOT PORTFILE", so that the server's CPU time is not counted as the
// benchmark's. The child serves until its standard input closes, and keeps a connection for
// any number of requests.
//
//     int main(int argc, char** argv) {
//         if (auto code = bench::ChildServer::ServeIfChild(argc, argv)) return *code;
//         ...
//         server.Start(root);   // ROOT/2/... is served, TLS files are made in ROOT/tls
//     }
//
// or, for a program that only needs a served folder around its benchmarks:
//
//     int main(int argc, char** argv) {
//         return bench::ServedBenchmarkMain(argc, argv, "vistel-NAME-bench", g.dir, g.server, WriteTree);
//     }

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace vistel::bench {

class ChildServer {
public:
    // In the child, serves and returns its exit code; in the parent, returns nothing.
    static std::optional<int> ServeIfChild(int argc, char** argv);

    // Starts the child on ROOT; true once it listens.
    bool Start(const std::filesystem::path& root);
    // Ends the child and waits for it. Idempotent.
    void Stop();

    int port() const { return m_port; }
    const std::string& caFile() const { return m_caFile; }

private:
    pid_t m_pid = 0;
    int m_stdin = -1;
    int m_port = 0;
    std::string m_caFile;
};

// The whole main of a benchmark program measured against a served folder. In the child,
// serves. In the parent: makes a new folder "/tmp/NAME-XXXXXX" and keeps it in `dir`, lets
// `fill` write what is served below it (dir/2/...), starts `server` on it, runs the
// benchmarks, then stops the server and removes the folder. Returns the exit code: 1, after
// "cannot start the server", when the folder, its files or the server could not be made.
int ServedBenchmarkMain(int argc, char** argv, const char* name, std::filesystem::path& dir, ChildServer& server,
                        bool (*fill)());

}  // namespace vistel::bench
