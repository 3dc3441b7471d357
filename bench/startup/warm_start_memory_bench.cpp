// The heap a warm start needs with a long asset list: 20,000 files (20 products), every
// configuration file already cached by one cold start before the measurement. One
// iteration is one warm start as a new process runs it (fresh class-wide state and engine,
// the preferences opened again), from opening the preferences to the frame in which the
// configuration is ready.
//
// Reported:
//   peak_above_baseline_MB   the most heap in use during the warm start, less what was in
//                            use before it began (goal: at most 25)
//   after_start_above_baseline_MB
//                            what stays in use once it is ready
//   list_MB                  the size of the asset list's text, for scale
// The heap is counted at every allocation of the process (support/heap_meter.h). The
// server runs in a child process, so that its memory stays out of it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "content/vistel_asset_loader.h"
#include "content/vistel_data_file.h"
#include "content/vistel_data_list.h"
#include "platform/core/engine.h"
#include "platform/device/network.h"
#include "platform/log/log.h"
#include "platform/store/prefs.h"
#include "startup/application_run.h"
#include "startup/generated_catalogue.h"
#include "support/child_server.h"
#include "support/counting_log.h"
#include "support/heap_meter.h"

namespace vistel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kProducts = 20;
constexpr int kFiles = 20000;

struct Setup {
    fs::path dir;
    bench::ChildServer server;
    size_t listBytes = 0;
};
Setup g;

struct Start {
    bool ok = false;
    size_t peakAbove = 0, afterAbove = 0;
};

// One start to configuration readiness on the kept data folder.
Start RunStart() {
    Start run;
    const size_t baseline = bench::HeapMeter::InUse();
    bench::HeapMeter::ResetPeak();
    {
        if (!bench::PrepareStart((g.dir / "data").string(), g.server)) return run;
        Engine engine;
        bench::BootApplication();
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        while (!VistelAssetLoader::ConfigReady() && Clock::now() < deadline) {
            engine.RunFrame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        run.ok = VistelAssetLoader::ConfigReady() && VistelAssetLoader::Assets &&
                 VistelAssetLoader::Assets->assets.size() == size_t(kFiles);
        run.afterAbove = bench::HeapMeter::InUse() - std::min(baseline, bench::HeapMeter::InUse());
        run.peakAbove = bench::HeapMeter::Peak() - baseline;
    }
    bench::EndStart();
    return run;
}

void BM_WarmStartPeakHeap(benchmark::State& state) {
    auto log = std::make_shared<bench::CountingLog>();
    Log::SetHandler(log);
    Network::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    // The cold start that fills the cache, and the first-run choices; once per process.
    static const bool filled = [] {
        fs::remove_all(g.dir / "data");
        fs::create_directories(g.dir / "data");
        const bool ok = RunStart().ok;
        if (!Prefs::Open((g.dir / "data" / "prefs.db").string())) return false;
        bench::StoreFirstRunChoices();
        Prefs::Close();
        return ok;
    }();
    if (!filled || log->errors) {
        state.SkipWithError("the cold start that fills the cache failed");
        return;
    }
    double peak = 0, after = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Start run = RunStart();
        if (!run.ok || log->errors || VistelDataFile::CompletedDownloads().files != 0) {
            state.SkipWithError("the warm start failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        peak = std::max(peak, double(run.peakAbove));
        after = std::max(after, double(run.afterAbove));
    }
    state.counters["peak_above_baseline_MB"] = peak / 1e6;
    state.counters["after_start_above_baseline_MB"] = after / 1e6;
    state.counters["list_MB"] = double(g.listBytes) / 1e6;
    Log::SetHandler(std::make_shared<StderrLogHandler>());
}
BENCHMARK(BM_WarmStartPeakHeap)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

bool WriteServedTree() {
    // Media names of a real catalogue's length: a list of about 5.7 MB.
    const bench::Catalogue catalogue = bench::MakeCatalogue(kProducts, kFiles, "4.1.2", "_gallery_image_large_variant_");
    g.listBytes = catalogue.assetList.size();
    return bench::WriteCatalogue(g.dir, catalogue);
}

}  // namespace
}  // namespace vistel

int main(int argc, char** argv) {
    return vistel::bench::ServedBenchmarkMain(argc, argv, "vistel-warm-memory-bench", vistel::g.dir, vistel::g.server,
                                              vistel::WriteServedTree);
}
