// CheckCache over 20,000 cached files whose stamps are stored (online, so every rule runs:
// the file's length, the stored checksum and updated_at from SQLite). Reported: us_per_file,
// and vs_stat_ratio against the reference of one stat() per file, the least any check of a
// file on disk costs.

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "content/vistel_asset_loader.h"
#include "content/vistel_data_file.h"
#include "platform/device/network.h"
#include "platform/log/log.h"
#include "platform/store/files.h"
#include "platform/store/prefs.h"

namespace vistel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Fills a fresh temporary folder with small files, saves each one's record in a preference store
// kept in the same folder, then times CheckCache over them all. Each iteration makes two passes
// back to back, first CheckCache on every object, then a bare stat() on every path, and sums their
// times separately. Setup has to finish before the loop, since the checks read what it wrote.
// Afterwards the IsCached flags are counted, so that a run in which a check failed isn't reported
// as a valid timing.
void BM_CheckCache20000CachedFiles(benchmark::State& state) {
    const int count = int(state.range(0));
    Log::SetHandler(nullptr);
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/vistel-checkcache-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path dir = pattern;
    VistelAssetLoader::localCachePath = dir.string() + "/";
    if (!Files::MakeDirs(VistelAssetLoader::LocalDataRoot())) {
        state.SkipWithError("no cache folder");
        return;
    }
    if (!Prefs::Open((dir / "prefs.db").string())) {
        state.SkipWithError("cannot open the preference store");
        return;
    }
    Network::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    std::vector<std::shared_ptr<VistelDataFile>> files;
    const std::string content(64, 'c');
    for (int i = 0; i < count; ++i) {
        auto f = std::make_shared<VistelDataFile>();
        f->filename = "file" + std::to_string(i) + ".png";
        f->slug = "slug" + std::to_string(i);
        f->size = uint32_t(content.size());
        // Unsigned arithmetic wraps at 32 bits, and the odd multiplier keeps the values distinct:
        // i = 1 gives 2654435761, i = 2 gives 1013904226.
        f->checksum = uint32_t(i * 2654435761u);
        f->updated_at = uint32_t(1700000000 + i);
        if (auto written = Files::WriteAtomic(f->LocalFilename(), content); !written) {
            state.SkipWithError(written.error().c_str());
            return;
        }
        f->SavePrefs();
        files.push_back(f);
    }
    std::vector<std::string> paths;
    // Built ahead of time so that the reference pass pays for stat() alone.
    for (auto& f : files) paths.push_back(f->LocalFilename());

    double ours = 0, reference = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (auto& f : files) f->CheckCache();
        auto t1 = Clock::now();
        uint64_t sum = 0;
        for (auto& p : paths) {
            struct stat st;
            if (::stat(p.c_str(), &st) == 0) sum += uint64_t(st.st_size);
        }
        // Keeps the summed sizes, and so the reference loop's work, observable to the optimizer.
        benchmark::DoNotOptimize(sum);
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        reference += std::chrono::duration<double>(t2 - t1).count();
        // Only the CheckCache pass counts as the iteration's time; the stat() pass shows up in the
        // counters alone.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    int cached = 0;
    for (auto& f : files) cached += f->IsCached.load();
    if (cached != count) state.SkipWithError("some files were not found current");
    // Seconds to microseconds per file: 2 s over 10 iterations of 20,000 files gives 10.
    const double perFile = ours / double(state.iterations()) / double(count) * 1e6;
    state.counters["us_per_file"] = perFile;
    state.counters["stat_us_per_file"] = reference / double(state.iterations()) / double(count) * 1e6;
    state.counters["vs_stat_ratio"] = ours / reference;
    // Closed before the folder that holds its database is deleted.
    Prefs::Close();
    fs::remove_all(dir);
}
BENCHMARK(BM_CheckCache20000CachedFiles)->Arg(20000)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vistel

BENCHMARK_MAIN();
