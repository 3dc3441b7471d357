// Warm start to configuration readiness: the application boots from its built-in
// start-up scene against a local TLS content server, with every file of a 2,000-file
// asset list of 20 products already cached by one cold start before the measurement.
// Each iteration is one warm start as a new process runs it: fresh class-wide state and
// engine, the preferences opened again from the same data folder.
//
// What one iteration measures, from opening the preferences to the frame in which
// VistelAssetLoader::ConfigReady() turns true:
//   - opening the preference store (it reads every stored row, the cached asset list too),
//     the engine, the registration of the components, the start-up scene's creation and
//     its first frame;
//   - the asset list request (a new TLS connection with full certificate checks, as on
//     every start), its parse, the cache checks of the configuration files, storing the
//     list in the preferences, the start-up batch thread (it finds every file cached);
//   - reading and merging the configuration, the shared strings and each product's two
//     files, the configuration written out for the log, the readiness and first-run checks;
//   - every frame the loader needs on the way, with all components of the start-up scene
//     (its labels, fades, buttons and the UI layout), one frame per product included.
// What costs nothing, because no frame runs for it:
//   - the loader's fixed 0.25 s wait before the list request: a single frame advances the
//     game clock over it (frames at 60 Hz would cost one idle frame each; see below);
//   - waiting for the network and for the batch thread: the main thread sleeps until the
//     request or the thread has finished, checking every 0.2 ms (a few µs each time);
//   - log output: lines are formatted as usual, then dropped instead of written.
// The server runs in a child process, so the process CPU clock counts only this side:
// the main thread, the request worker and the batch thread. Consent to usage reports is
// stored as declined, so no analytics sender runs beside the start.
//
// Reported per warm start:
//   cpu_ms                  process CPU time (goal: at most 20)
//   main_thread_cpu_ms      the main thread's share of it
//   wall_ms                 elapsed time (the iteration time shown); includes the network
//   cpu_boot_ms, cpu_list_ms, cpu_config_ms
//                           cpu_ms split at the end of the first frame and at the frame that
//                           parsed the asset list
//   frames                  frames run
//   ref_cpu_ms              the reference, measured beside each warm start: the same asset
//                           list fetched with HttpClient on a new connection and parsed into
//                           its records, nothing else
//   cpu_ratio_to_list_fetch cpu_ms / ref_cpu_ms
//   idle_frame_cpu_us       one frame of the start-up scene while the loader waits (what
//                           each frame at 60 Hz would add during the waits above)

#include <benchmark/benchmark.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "content/vistel_data_file.h"
#include "content/vistel_data_list.h"
#include "devserver/dev_server.h"
#include "support/child_server.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/device/network.h"
#include "platform/json/json_reader.h"
#include "platform/log/log.h"
#include "platform/net/http_client.h"
#include "platform/routine/scheduler.h"
#include "platform/scene/builtin_scenes.h"
#include "platform/scene/platform_components.h"
#include "platform/ui/ui_system.h"
#include "startup/application_run.h"
#include "startup/generated_catalogue.h"
#include "support/counting_log.h"

namespace vistel {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr int kProducts = 20;
constexpr int kFiles = 2000;
constexpr double kFrameDt = 1.0 / 60;

struct Setup {
    fs::path dir;  // served tree, TLS files, the application's data folder
    bench::ChildServer server;
    int startFiles = 0;
};
Setup g;

struct Clocks {
    double wall = 0, process = 0, thread = 0;  // seconds
    static Clocks Now() {
        auto read = [](clockid_t id) {
            timespec t{};
            ::clock_gettime(id, &t);
            return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
        };
        return {read(CLOCK_MONOTONIC), read(CLOCK_PROCESS_CPUTIME_ID), read(CLOCK_THREAD_CPUTIME_ID)};
    }
    Clocks operator-(const Clocks& o) const { return {wall - o.wall, process - o.process, thread - o.thread}; }
};

// ---- the application, as the command-line host starts it ----

std::unique_ptr<Engine> Boot() {
    if (auto opened = bench::PrepareStart((g.dir / "data").string(), g.server); !opened)
        std::fprintf(stderr, "%s\n", opened.error().c_str());
    auto engine = std::make_unique<Engine>();
    bench::BootApplication();
    return engine;
}

// What a new process would see next time; the data folder stays.
void Shutdown(std::unique_ptr<Engine>& engine) {
    engine.reset();
    bench::EndStart();
}

// ---- frames only when the loader has something to do ----

struct Next {
    enum Kind { Frame, Jump, Outside } kind = Frame;
    double seconds = 0;                         // Jump: game time to skip
    std::vector<std::function<bool()>*> ready;  // Outside: what is awaited, besides the batch
    bool batch = false;                         // Outside: the start-up batch thread
};

// Decided from the loader's own state and from the routines it has parked (read from the
// scheduler's wait lists, which are internal to the engine: this only reads them).
Next LoaderNext(Engine& engine) {
    using W = RoutineState::Wait;
    Next next;
    auto* loader = VistelAssetLoader::Instance();
    if (!loader) return next;
    // The per-frame download step only shows progress until the batch thread is done.
    if (VistelAssetLoader::loadedList && VistelAssetLoader::loadingAssets && !VistelAssetLoader::loadingList) {
        if (VistelAssetLoader::loadedAssets || VistelAssetLoader::AssetsError()) return next;
        next.kind = Next::Outside;
        next.batch = true;
        return next;
    }
    bool frame = false;
    double seconds = std::numeric_limits<double>::infinity();
    Scheduler& s = engine.scheduler();
    for (auto* list : {&s.frameWaits, &s.endWaits, &s.fixedWaits}) {
        for (auto& [state, parkId] : *list) {
            if (state->owner != loader || state->stopped || state->finished || state->parkId != parkId || !state->handle) continue;
            if (state->wait == W::Seconds) seconds = std::min(seconds, state->until - Time::time());
            else if (state->wait == W::Condition && state->ready && !state->ready()) next.ready.push_back(&state->ready);
            else frame = true;
        }
    }
    if (frame) return {};
    if (!next.ready.empty()) {
        next.kind = Next::Outside;
        return next;
    }
    if (seconds < std::numeric_limits<double>::infinity()) {
        next.kind = Next::Jump;
        next.seconds = std::max(seconds, 0.0);
    }
    return next;
}

// Sleeps until what the loader waits for has happened; false at the deadline.
bool AwaitOutside(const Next& next, SteadyClock::time_point deadline) {
    auto done = [&] {
        if (next.batch) return VistelAssetLoader::loadedAssets.load() || VistelAssetLoader::AssetsError();
        for (auto* ready : next.ready)
            if ((*ready)()) return true;
        return false;
    };
    while (!done()) {
        if (SteadyClock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

struct StartRun {
    bool ok = false;
    std::string error;
    Clocks total, boot, list;  // list: from the end of the boot frame to the frame that parsed the list
    int frames = 0;
};

// Boots and runs frames until the configuration is ready. The engine is left running.
StartRun RunToConfigReady(std::unique_ptr<Engine>& engine) {
    StartRun run;
    const auto deadline = SteadyClock::now() + std::chrono::seconds(60);
    const Clocks start = Clocks::Now();
    engine = Boot();
    engine->RunFrame(kFrameDt);
    ++run.frames;
    const Clocks booted = Clocks::Now();
    Clocks listed{};
    bool listSeen = false;
    while (!VistelAssetLoader::ConfigReady()) {
        if (SteadyClock::now() > deadline) {
            run.error = "no configuration readiness within 60 s";
            return run;
        }
        Next next = LoaderNext(*engine);
        if (next.kind == Next::Outside && !AwaitOutside(next, deadline)) {
            run.error = next.batch ? "the start-up batch did not end" : "the asset list request did not end";
            return run;
        }
        engine->RunFrame(next.kind == Next::Jump ? next.seconds : kFrameDt);
        ++run.frames;
        if (!listSeen && VistelAssetLoader::loadedList) {
            listSeen = true;
            listed = Clocks::Now();
        }
    }
    const Clocks end = Clocks::Now();
    run.total = end - start;
    run.boot = booted - start;
    run.list = listed - booted;
    run.ok = listSeen;
    if (!run.ok) run.error = "ready without a parsed asset list";
    return run;
}

// One frame of the start-up scene while the loader waits: short frames that stay inside
// its 0.25 s wait.
double IdleFrameCpu(Engine& engine) {
    constexpr int kFrames = 200;
    const Clocks t0 = Clocks::Now();
    for (int i = 0; i < kFrames; ++i) engine.RunFrame(0.001);
    return (Clocks::Now() - t0).thread / kFrames;
}

// The reference: the asset list alone, fetched on a new connection and parsed.
Clocks FetchAndParseList(bool& ok) {
    const Clocks t0 = Clocks::Now();
    HttpRequest req;
    req.url = VistelAssetLoader::ApiEndpoint() + VistelAssetLoader::assetListFilename;
    HttpResult got = HttpClient::Get(std::move(req));
    ok = false;
    if (got && got.response) {
        auto body = got.response->ReadAll(size_t(64) << 20);
        VistelDataList list;
        ok = body && ReadJsonInto(*body, list) && list.assets.size() == size_t(kFiles);
        benchmark::DoNotOptimize(list.assets.data());
    }
    return Clocks::Now() - t0;
}

// The cold start that fills the cache, then the choices the first-run screens store;
// once per process, however often the benchmark is entered. Empty when it went well.
const std::string& ColdStart(bench::CountingLog& log) {
    static const std::string error = [&log] {
        fs::remove_all(g.dir / "data");
        fs::create_directories(g.dir / "data");
        std::unique_ptr<Engine> engine;
        StartRun cold = RunToConfigReady(engine);
        const auto downloaded = VistelDataFile::CompletedDownloads().files;
        std::string e;
        if (!cold.ok || downloaded != uint64_t(g.startFiles) || log.errors)
            e = "cold start failed: " + cold.error + ", " + std::to_string(downloaded) + " files fetched";
        bench::StoreFirstRunChoices();
        Shutdown(engine);
        return e;
    }();
    return error;
}

void BM_WarmStartToConfigReady(benchmark::State& state) {
    auto log = std::make_shared<bench::CountingLog>();
    Log::SetHandler(log);
    Network::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    if (const std::string& e = ColdStart(*log); !e.empty()) {
        state.SkipWithError(e.c_str());
        return;
    }

    // The idle frame, on a warm start held in the loader's first wait.
    std::unique_ptr<Engine> engine = Boot();
    engine->RunFrame(kFrameDt);
    const double idleFrame = IdleFrameCpu(*engine);
    Shutdown(engine);

    Clocks sum{}, boot{}, list{}, reference{};
    double frames = 0;
    for (auto _ : state) {
        log->errors = 0;
        StartRun run = RunToConfigReady(engine);
        const bool complete = VistelAssetLoader::Config() && VistelAssetLoader::Config()->products.size() == size_t(kProducts) &&
                              VistelAssetLoader::Assets && VistelAssetLoader::Assets->assets.size() == size_t(kFiles);
        const bool warm = VistelDataFile::CompletedDownloads().files == 0;
        Shutdown(engine);
        if (!run.ok || !complete || !warm || log->errors) {
            state.SkipWithError(("warm start failed: " + (run.error.empty() ? "errors logged or files fetched" : run.error)).c_str());
            return;
        }
        state.SetIterationTime(run.total.wall);
        sum.wall += run.total.wall, sum.process += run.total.process, sum.thread += run.total.thread;
        boot.process += run.boot.process;
        list.process += run.list.process;
        frames += run.frames;

        bool fetched = false;
        HttpClient::SetCaFile(g.server.caFile());
        VistelAssetLoader::SetContentHost("127.0.0.1:" + std::to_string(g.server.port()));
        Clocks ref = FetchAndParseList(fetched);
        VistelAssetLoader::ResetStatics();
        if (!fetched) {
            state.SkipWithError("the reference fetch failed");
            return;
        }
        reference.process += ref.process;
    }
    const double n = double(state.iterations());
    state.counters["cpu_ms"] = sum.process / n * 1e3;
    state.counters["main_thread_cpu_ms"] = sum.thread / n * 1e3;
    state.counters["wall_ms"] = sum.wall / n * 1e3;
    state.counters["cpu_boot_ms"] = boot.process / n * 1e3;
    state.counters["cpu_list_ms"] = list.process / n * 1e3;
    state.counters["cpu_config_ms"] = (sum.process - boot.process - list.process) / n * 1e3;
    state.counters["frames"] = frames / n;
    state.counters["ref_cpu_ms"] = reference.process / n * 1e3;
    state.counters["cpu_ratio_to_list_fetch"] = sum.process / reference.process;
    state.counters["idle_frame_cpu_us"] = idleFrame * 1e6;
    Log::SetHandler(std::make_shared<StderrLogHandler>());
}
BENCHMARK(BM_WarmStartToConfigReady)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- the served catalogue ----

bool WriteServedTree() {
    const bench::Catalogue catalogue = bench::MakeCatalogue(kProducts, kFiles);
    g.startFiles = catalogue.startFiles;
    return bench::WriteCatalogue(g.dir, catalogue);
}

}  // namespace
}  // namespace vistel

int main(int argc, char** argv) {
    return vistel::bench::ServedBenchmarkMain(argc, argv, "vistel-warm-start-bench", vistel::g.dir, vistel::g.server,
                                              vistel::WriteServedTree);
}
