// The start of a process: `vistel --version` against `curl --version` (the reference),
// each run as a new process from the same parent, taking turns. What is measured is mostly
// the dynamic loader: mapping and relocating the libraries a program links.
// Printed at the end:
//   vistel --version / curl --version, time ratio (goal: at most 1.2)
//   and the libraries each program maps (the loader's own list).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/interleaved.h"
#include "support/ratio_reporter.h"

extern char** environ;

namespace vistel {
namespace {

namespace fs = std::filesystem;

std::string VistelProgram() {
    std::error_code ec;
    return (fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "bin" / "vistel").string();
}

// Runs the program with its output going nowhere; false when it did not exit 0.
bool RunQuietly(const std::string& program, const char* arg, bool search, const char* extraEnv = nullptr) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    if (extraEnv) env.push_back(const_cast<char*>(extraEnv));
    env.push_back(nullptr);
    const char* argv[] = {program.c_str(), arg, nullptr};
    pid_t pid = 0;
    int rc = search ? ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), env.data())
                    : ::posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_CurlVersion(benchmark::State& state) {
    for (auto _ : state)
        if (!RunQuietly("curl", "--version", true)) state.SkipWithError("curl --version failed");
}
BENCHMARK(BM_CurlVersion)->Iterations(100)->Repetitions(9)->Unit(benchmark::kMillisecond);

void BM_VistelVersion(benchmark::State& state) {
    const std::string program = VistelProgram();
    for (auto _ : state)
        if (!RunQuietly(program, "--version", false)) state.SkipWithError("vistel --version failed");
}
BENCHMARK(BM_VistelVersion)->Iterations(100)->Repetitions(9)->Unit(benchmark::kMillisecond);

// The libraries the dynamic loader maps for a program (its own listing, as ldd shows it).
int LibraryCount(const std::string& program, bool search) {
    char path[] = "/tmp/vistel-version-bench-XXXXXX";
    int fd = ::mkstemp(path);
    if (fd < 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(const_cast<char*>("LD_TRACE_LOADED_OBJECTS=1"));
    env.push_back(nullptr);
    const char* argv[] = {program.c_str(), "--version", nullptr};
    pid_t pid = 0;
    int rc = search ? ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), env.data())
                    : ::posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), env.data());
    posix_spawn_file_actions_destroy(&actions);
    int lines = -1;
    if (rc == 0) {
        ::waitpid(pid, nullptr, 0);
        lines = 0;
        if (FILE* f = std::fopen(path, "r")) {
            for (int c; (c = std::fgetc(f)) != EOF;) lines += c == '\n';
            std::fclose(f);
        }
    }
    ::close(fd);
    ::unlink(path);
    return lines;
}

}  // namespace
}  // namespace vistel

int main(int argc, char** argv) {
    if (!vistel::bench::InitializeInterleaved(argc, argv)) return 1;
    vistel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("libraries mapped: vistel %d, curl %d\n", vistel::LibraryCount(vistel::VistelProgram(), false),
                vistel::LibraryCount("curl", true));
    vistel::bench::RatioReporter::PrintFigure("vistel --version / curl --version, time ratio",
                                              reporter.TimeRatio("BM_CurlVersion", "BM_VistelVersion"), "<= 1.20");
    benchmark::Shutdown();
    return 0;
}
