// The idle frame: the application with nothing to do, as a headless run shows it while the
// loader's screen waits (offline, no stored asset list: it shows its error text and waits).
//
//   BM_IdleHeadlessProcess  `vistel run --headless` as a process: its CPU time per frame and
//                           its wake-ups per second (context switches of all its threads),
//                           sampled over a few idle seconds from /proc (goal: at most 20 µs
//                           of CPU a frame, 60 wake-ups a second at the default 1/60 s step)
//   BM_PacingOnly           the reference: a process that only sleeps until each next 1/60 s,
//                           measured the same way (the floor of any paced frame loop)
//   BM_IdleFrameInProcess   one RunFrame(1/60) of the same scene in this process (thread CPU),
//                           without the host's sleep: the engine's share of the frame, back to
//                           back (/0) and paced at 1/60 s as the host runs it (/1)
// Printed at the end: the CPU per frame of the process, its wake-ups per second, and its
// ratio to the pacing loop.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/application_start.h"
#include "app/application_statics.h"
#include "content/vistel_asset_loader.h"
#include "platform/core/engine.h"
#include "platform/device/network.h"
#include "platform/input/screen.h"
#include "platform/log/log.h"
#include "platform/store/files.h"
#include "platform/store/prefs.h"
#include "support/ratio_reporter.h"

extern char** environ;

namespace vistel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kFrameDt = 1.0 / 60;
constexpr double kSampleSeconds = 3.0;

fs::path g_dir;

std::string ReadText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// CPU time (ns, from the scheduler's own accounting) and context switches of every thread.
struct Usage {
    double cpuNs = 0, switches = 0;
    static Usage Of(pid_t pid) {
        Usage u;
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        std::error_code ec;
        for (auto& t : fs::directory_iterator(tasks, ec)) {
            std::istringstream sched(ReadText(t.path() / "schedstat"));
            double ns = 0;
            sched >> ns;
            u.cpuNs += ns;
            std::istringstream status(ReadText(t.path() / "status"));
            for (std::string line; std::getline(status, line);)
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                    u.switches += std::atof(line.c_str() + line.find(':') + 1);
        }
        return u;
    }
};

struct Sample {
    bool ok = false;
    double cpuUsPerFrame = 0, wakeupsPerSecond = 0;
};

// Starts `argv` with standard error in a file, waits until it holds `ready`, then samples
// the process over kSampleSeconds of idle time and ends it.
Sample SampleProcess(std::vector<std::string> args, const std::string& ready) {
    Sample s;
    const fs::path err = g_dir / "err.txt";
    std::ofstream(err).close();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_TRUNC, 0);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return s;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (ReadText(err).find(ready) == std::string::npos && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (Clock::now() < deadline) {
        // Past the start: what follows is the idle loop alone.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const Usage a = Usage::Of(pid);
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(kSampleSeconds));
        const Usage b = Usage::Of(pid);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        s.cpuUsPerFrame = (b.cpuNs - a.cpuNs) / 1e3 / (seconds / kFrameDt);
        s.wakeupsPerSecond = (b.switches - a.switches) / seconds;
        s.ok = b.cpuNs > 0;
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return s;
}

std::string Self() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).string();
}

void Report(benchmark::State& state, const Sample& sum, int n) {
    state.counters["cpu_us_per_frame"] = sum.cpuUsPerFrame / n;
    state.counters["wakeups_per_s"] = sum.wakeupsPerSecond / n;
}

void BM_IdleHeadlessProcess(benchmark::State& state) {
    const std::string program = (fs::path(Self()).parent_path().parent_path() / "bin" / "vistel").string();
    Sample sum;
    int n = 0;
    for (auto _ : state) {
        fs::remove_all(g_dir / "data");
        Sample s = SampleProcess({program, "run", "--headless", "--network", "offline", "--data-dir", (g_dir / "data").string(),
                                  "--timeout", "60"},
                                 "VistelAssetLoader pref not cached.");
        if (!s.ok) {
            state.SkipWithError("the headless run did not reach its idle screen");
            return;
        }
        sum.cpuUsPerFrame += s.cpuUsPerFrame, sum.wakeupsPerSecond += s.wakeupsPerSecond, ++n;
        state.SetIterationTime(s.cpuUsPerFrame * 1e-6);
    }
    Report(state, sum, n);
}
BENCHMARK(BM_IdleHeadlessProcess)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

void BM_PacingOnly(benchmark::State& state) {
    Sample sum;
    int n = 0;
    for (auto _ : state) {
        Sample s = SampleProcess({Self(), "--pace-only"}, "pacing");
        if (!s.ok) {
            state.SkipWithError("the pacing loop did not start");
            return;
        }
        sum.cpuUsPerFrame += s.cpuUsPerFrame, sum.wakeupsPerSecond += s.wakeupsPerSecond, ++n;
        state.SetIterationTime(s.cpuUsPerFrame * 1e-6);
    }
    Report(state, sum, n);
}
BENCHMARK(BM_PacingOnly)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

double ThreadCpu() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_IdleFrameInProcess(benchmark::State& state) {
    Log::SetHandler(nullptr);
    fs::remove_all(g_dir / "inproc");
    fs::create_directories(g_dir / "inproc");
    Files::SetDataPath((g_dir / "inproc").string());
    if (!Prefs::Open((g_dir / "inproc" / "prefs.db").string())) {
        state.SkipWithError("cannot open the preferences");
        return;
    }
    Network::SetReachability(NetworkReachability::NotReachable);
    {
        Engine engine;
        Screen::SetSize(1080, 1920);
        StartApplication();
        // The loader's first wait (0.25 s) and its error text, then a few frames more.
        for (int i = 0; i < 60; ++i) engine.RunFrame(kFrameDt);
        double cpu = 0;
        const bool paced = state.range(0) != 0;
        const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameDt));
        auto next = Clock::now();
        for (auto _ : state) {
            if (paced) {
                next += step;
                std::this_thread::sleep_until(next);
            }
            const double t0 = ThreadCpu();
            engine.RunFrame(kFrameDt);
            const double t = ThreadCpu() - t0;
            cpu += t;
            state.SetIterationTime(t);
        }
        state.counters["cpu_us_per_frame"] = cpu / double(state.iterations()) * 1e6;
    }
    ResetApplicationStatics();
    Prefs::Close();
}
// Back to back (caches warm), and paced at 1/60 s as the host runs it (the frame then meets
// caches that other work has used in between).
BENCHMARK(BM_IdleFrameInProcess)->UseManualTime()->Arg(0)->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleFrameInProcess)->UseManualTime()->Arg(1)->Iterations(300)->Unit(benchmark::kMicrosecond);

// The reference's child: the frame pacing of the headless host with no frame in it.
int PaceOnly() {
    std::fprintf(stderr, "pacing\n");
    const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameDt));
    auto next = Clock::now();
    for (;;) {
        next += frame;
        auto now = Clock::now();
        if (next > now) std::this_thread::sleep_until(next);
        else next = now;
    }
}

}  // namespace
}  // namespace vistel

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--pace-only") == 0) return vistel::PaceOnly();
    char pattern[] = "/tmp/vistel-idle-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    vistel::g_dir = pattern;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    vistel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    using R = vistel::bench::RatioReporter;
    auto process = reporter.Counter("BM_IdleHeadlessProcess", "cpu_us_per_frame");
    auto pacing = reporter.Counter("BM_PacingOnly", "cpu_us_per_frame");
    R::PrintFigure("idle headless frame, CPU µs per frame", process, "<= 20");
    R::PrintFigure("idle headless run, wake-ups per second", reporter.Counter("BM_IdleHeadlessProcess", "wakeups_per_s"),
                   "60, one a frame");
    R::PrintFigure("idle headless frame / pacing loop alone, CPU ratio",
                   process && pacing && *pacing > 0 ? std::optional<double>(*process / *pacing) : std::nullopt, "none");
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(vistel::g_dir, ec);
    return 0;
}
