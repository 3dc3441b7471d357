// The start-up batch of a cold start: a generated catalogue of 2,000 configuration files
// (20 products; every file of the list belongs to the start-up batch), fetched into an
// empty cache from a local TLS server, against `curl` fetching the same files one after
// another in one process over one connection from the same server (the reference).
//
// One iteration is one cold start as a new process runs it: a fresh data folder, fresh
// class-wide state and engine, frames at 60 Hz paced to real time as the headless host
// runs them. Measured from the frame that parsed the asset list to the moment the batch
// thread reports its end (loadedAssets, checked every millisecond between frames), so the
// fixed waits of the start (0.25 s before the list request, the frames of the readiness
// step) are not part of it. The batch's own flush of the fetched files is.
//
// Reported per cold start:
//   batch_ms          the batch (the iteration time shown)
//   stamps_ms         from the batch's end to the frame that had saved every stamp
//   curl_ms           the reference, measured beside each cold start
//   ratio_to_curl     batch_ms / curl_ms (goal: at most 1.5)
//   flush_ms          what the batch's one flush of its 2,000 files costs on this disk: the
//                     same flush (one syncfs and the folder) of curl's files, timed after curl
//   ratio_to_curl_and_flush
//                     batch_ms / (curl_ms + flush_ms): against curl with the same durability
// The server runs in a child process, so that its CPU and memory stay out of both sides.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "content/vistel_asset_loader.h"
#include "content/vistel_data_file.h"
#include "platform/core/engine.h"
#include "platform/device/network.h"
#include "platform/log/log.h"
#include "platform/store/files.h"
#include "startup/application_run.h"
#include "startup/generated_catalogue.h"
#include "support/child_server.h"
#include "support/counting_log.h"

extern char** environ;

namespace vistel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kProducts = 20;
constexpr int kFiles = 2000;
constexpr double kFrameDt = 1.0 / 60;

struct Setup {
    fs::path dir;
    bench::ChildServer server;
    bench::Catalogue catalogue;
};
Setup g;

struct ColdStart {
    bool ok = false;
    std::string error;
    double batchSeconds = 0, stampsSeconds = 0;
    uint64_t files = 0;
};

ColdStart RunColdStart() {
    ColdStart run;
    const fs::path data = g.dir / "data";
    fs::remove_all(data);
    fs::create_directories(data);
    if (!bench::PrepareStart(data.string(), g.server)) {
        run.error = "cannot open the preferences";
        return run;
    }
    const uint64_t downloadedBefore = VistelDataFile::CompletedDownloads().files;
    {
        Engine engine;
        bench::BootApplication();
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameDt));
        auto next = Clock::now();
        Clock::time_point listed{}, batchDone{}, stampsDone{};
        bool haveList = false, haveBatch = false;
        while (Clock::now() < deadline) {
            engine.RunFrame(kFrameDt);
            const auto now = Clock::now();
            if (!haveList && VistelAssetLoader::loadedList) {
                haveList = true;
                listed = now;
            }
            if (haveBatch && !VistelAssetLoader::loadingAssets) {
                stampsDone = now;
                break;
            }
            // Between frames: the batch's end, to the millisecond.
            next += step;
            while (Clock::now() < next) {
                if (haveList && !haveBatch && VistelAssetLoader::loadedAssets.load()) {
                    haveBatch = true;
                    batchDone = Clock::now();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (haveList && !haveBatch && VistelAssetLoader::loadedAssets.load()) {
                haveBatch = true;
                batchDone = Clock::now();
            }
            if (VistelAssetLoader::AssetsError()) break;
        }
        run.files = VistelDataFile::CompletedDownloads().files - downloadedBefore;
        if (!haveBatch || stampsDone == Clock::time_point{}) {
            run.error = VistelAssetLoader::AssetsError() ? "the batch failed: " + VistelAssetLoader::assetsErrorMessage()
                                                         : "the batch did not end within 120 s";
        } else {
            run.batchSeconds = std::chrono::duration<double>(batchDone - listed).count();
            run.stampsSeconds = std::chrono::duration<double>(stampsDone - batchDone).count();
            run.ok = true;
        }
    }
    bench::EndStart();
    return run;
}

// The reference: one curl process, the same files in list order, one connection.
double CurlSequential(bool& ok) {
    const fs::path out = g.dir / "curl";
    fs::remove_all(out);
    fs::create_directories(out);
    const fs::path config = g.dir / "curl.config";
    {
        std::ofstream c(config);
        const std::string base = "https://127.0.0.1:" + std::to_string(g.server.port()) + "/2/";
        for (size_t i = 0; i < g.catalogue.files.size(); ++i)
            c << "url = \"" << base << g.catalogue.files[i].path << "\"\noutput = \"" << (out / std::to_string(i)).string()
              << "\"\n";
    }
    const std::string configText = config.string();
    const char* argv[] = {"curl", "-s", "-S", "--fail", "--http1.1", "--cacert", g.server.caFile().c_str(), "-K", configText.c_str(), nullptr};
    const auto t0 = Clock::now();
    pid_t pid = 0;
    ok = ::posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char**>(argv), environ) == 0;
    int status = 0;
    if (ok) ::waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return seconds;
}

// The flush the batch makes of what it fetched, made of curl's files.
double FlushCurlFiles() {
    const auto t0 = Clock::now();
    FlushGroup group;
    for (size_t i = 0; i < g.catalogue.files.size(); ++i) group.Add((g.dir / "curl" / std::to_string(i)).string(), 0);
    if (!group.Flush()) std::fprintf(stderr, "the reference flush failed\n");
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_ColdStartBatchVsCurl(benchmark::State& state) {
    auto log = std::make_shared<bench::CountingLog>();
    Log::SetHandler(log);
    Network::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    double batch = 0, stamps = 0, curl = 0, flush = 0;
    for (auto _ : state) {
        log->errors = 0;
        ColdStart run = RunColdStart();
        if (!run.ok || run.files != uint64_t(kFiles) || log->errors) {
            state.SkipWithError(("cold start failed: " + (run.error.empty() ? std::to_string(run.files) + " files, errors logged" : run.error)).c_str());
            return;
        }
        bool curlOk = false;
        const double reference = CurlSequential(curlOk);
        if (!curlOk) {
            state.SkipWithError("the reference curl run failed");
            return;
        }
        flush += FlushCurlFiles();
        state.SetIterationTime(run.batchSeconds);
        batch += run.batchSeconds, stamps += run.stampsSeconds, curl += reference;
    }
    const double n = double(state.iterations());
    state.counters["batch_ms"] = batch / n * 1e3;
    state.counters["stamps_ms"] = stamps / n * 1e3;
    state.counters["curl_ms"] = curl / n * 1e3;
    state.counters["ratio_to_curl"] = batch / curl;
    state.counters["flush_ms"] = flush / n * 1e3;
    state.counters["ratio_to_curl_and_flush"] = batch / (curl + flush);
    Log::SetHandler(std::make_shared<StderrLogHandler>());
}
BENCHMARK(BM_ColdStartBatchVsCurl)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

bool WriteServedTree() {
    g.catalogue = bench::MakeStartCatalogue(kProducts, kFiles);
    return bench::WriteCatalogue(g.dir, g.catalogue);
}

}  // namespace
}  // namespace vistel

int main(int argc, char** argv) {
    return vistel::bench::ServedBenchmarkMain(argc, argv, "vistel-cold-start-bench", vistel::g.dir, vistel::g.server,
                                              vistel::WriteServedTree);
}
