// The content loader's per-frame step while the start-up batch runs, over an asset list
// of 20,000 files: every frame it saves the stamps of the files the batch thread has just
// cached, sums the bytes of every file and writes the percentage into its label.
//
// The class-wide state is set as the loader has it in the middle of the batch: the list
// parsed from a generated asset list (20 products, the configuration files half fetched),
// loadedList and loadingAssets on, the batch not finished. The loader sits in a minimal
// scene with its loaderText label and the start-up scene's letter spacing; each
// iteration is exactly one call of its Update, nothing else of a frame.
//
// Reported:
//   the iteration time          one Update (goal: at most 100 µs)
//   bare_loop_us                the reference, timed beside each Update: a plain loop over
//                               the same 20,000 records reading their two atomics
//   ratio_to_bare_loop          Update / bare loop

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "content/vistel_asset_loader.h"
#include "content/vistel_data_list.h"
#include "i18n/vistel_text.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/json/json_reader.h"
#include "platform/log/log.h"
#include "platform/ui/text.h"
#include "startup/generated_catalogue.h"

namespace vistel {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kFiles = 20000;
constexpr int kProducts = 20;

// The loader with its per-frame step callable from here.
class SteppedLoader final : public VistelAssetLoader {
public:
    void Step() { Update(); }
};

// What the step reads from each record, and nothing else.
uint64_t BareLoop(const VistelDataList& list, bool& anyToSave) {
    uint64_t sum = 0;
    bool save = false;
    for (auto& f : list.assets) {
        save |= f->PrefsNeedSaving.load();
        sum += f->DownloadedBytes();
    }
    anyToSave = save;
    return sum;
}

void BM_LoaderProgressStep(benchmark::State& state) {
    Log::SetHandler(nullptr);
    Engine engine;
    auto* label = Object::Create("loaderText")->AddComponent<Text>();
    auto* loader = Object::Create("VistelAssetLoader")->AddComponent<SteppedLoader>();
    loader->loaderText = label;
    loader->letterSpacing = 6;

    const bench::Catalogue catalogue = bench::MakeCatalogue(kProducts, kFiles);
    auto list = std::make_shared<VistelDataList>();
    if (auto read = ReadJsonInto(catalogue.assetList, *list); !read || list->assets.size() != size_t(kFiles)) {
        state.SkipWithError("the generated asset list does not read");
        return;
    }
    // Half of the configuration files are in, their stamps saved; the rest not begun.
    uint64_t total = 0, done = 0;
    int seen = 0;
    for (auto& f : list->assets) {
        if (!f->IsStartConfigFile()) continue;
        total += f->size;
        if (seen++ % 2 == 0) {
            f->downloadedBytes = f->size;
            f->IsCached = true;
            done += f->size;
        }
    }
    VistelAssetLoader::Assets = list;
    VistelAssetLoader::totalDownloadSize = total;
    VistelAssetLoader::loadedList = true;
    VistelAssetLoader::loadingAssets = true;
    VistelAssetLoader::loadingList = false;
    VistelAssetLoader::loadedAssets = false;
    VistelAssetLoader::assetsError = false;

    double step = 0, bare = 0;
    for (auto _ : state) {
        const auto t0 = SteadyClock::now();
        loader->Step();
        const auto t1 = SteadyClock::now();
        bool anyToSave = false;
        benchmark::DoNotOptimize(BareLoop(*list, anyToSave));
        benchmark::DoNotOptimize(anyToSave);
        const auto t2 = SteadyClock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        step += std::chrono::duration<double>(t1 - t0).count();
        bare += std::chrono::duration<double>(t2 - t1).count();
        benchmark::DoNotOptimize(label->text.data());
    }
    // The step must have shown the real progress and stayed in the batch.
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.1f%%", double(done) * 100.0 / double(total));
    const std::string expected = VistelText::ApplyHTMLSpacing(percent, loader->letterSpacing);
    if (label->text.find(expected) == std::string::npos || !VistelAssetLoader::loadingAssets)
        state.SkipWithError(("unexpected label: " + label->text).c_str());
    state.counters["bare_loop_us"] = bare / double(state.iterations()) * 1e6;
    state.counters["ratio_to_bare_loop"] = step / bare;
    VistelAssetLoader::ResetStatics();
}
BENCHMARK(BM_LoaderProgressStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vistel

BENCHMARK_MAIN();
