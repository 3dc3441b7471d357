// Opening a cached 50 MB scene archive (fetch from the cache, open, register its
// scenes, release), against reading the same file whole as the reference. Opening reads
// the zip's central directory only, so it must cost a small fraction of the reference
// and grow the resident memory by far less than the archive's size.
//
//     ./dev bench scene_archive      (or build/bench/scene_archive_bench)

#include <benchmark/benchmark.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/scene/archive_cache.h"
#include "platform/store/files.h"

namespace vistel {
namespace {

constexpr int kEntries = 50;
constexpr size_t kEntrySize = 1 << 20;
// Fixture writes the archive under this address with version 1 and BM_OpenCachedArchive fetches
// the same pair, so both must change together for the fetch to find the file.
const char* kAddress = "https://127.0.0.1/2//assetbundles/Android/bench_product";

// Builds the archive once and puts it directly at the path the cache uses. The process id in the
// folder name keeps concurrent runs apart.
struct Fixture {
    std::string root, path;
    Fixture() {
        root = (std::filesystem::temp_directory_path() / ("vistel-archive-bench-" + std::to_string(::getpid()))).string();
        ArchiveCache::SetRoot(root);
        path = ArchiveCache::PathFor(kAddress, 1);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        int err = 0;
        zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        static const std::string scene = R"({"version": 1, "objects": [{"name": "Product"}]})";
        zip_file_add(z, "scenes/bench.product.scene", zip_source_buffer(z, scene.data(), scene.size(), 0), 0);
        // The fixed seed gives the same bytes on every run. Stored uncompressed, 50 entries of 1
        // MiB make 52,428,800 bytes of data, so the MB counter shows a little over 52.4.
        std::mt19937_64 rng(7);
        static std::vector<std::string> blobs(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            blobs[i].resize(kEntrySize);
            for (auto& c : blobs[i]) c = char(rng());
            std::string name = "textures/t" + std::to_string(i) + ".bin";
            zip_int64_t at = zip_file_add(z, name.c_str(), zip_source_buffer(z, blobs[i].data(), blobs[i].size(), 0), 0);
            zip_set_file_compression(z, zip_uint64_t(at), ZIP_CM_STORE, 0);
        }
        // libzip reads the source buffers only here and was told not to free them (last argument
        // 0), so the scene text and blobs must stay alive and unmoved until this call.
        zip_close(z);
    }
    ~Fixture() {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing out of the destructor.
        std::filesystem::remove_all(root, ec);
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

// Resident memory in KiB, read word by word: a key other than VmRSS: has the rest of its line
// skipped. Gives 0 when the key is not found.
long RssKiB() {
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "VmRSS:") {
            in >> value;
            return value;
        }
        in.ignore(1 << 10, '\n');
    }
    return 0;
}

// Mean time of one whole read, handed from BM_ReadWholeArchive to BM_OpenCachedArchive, so the
// read must be registered first. If a filter leaves it out, this stays 0 and the ratio is not
// reported.
double g_referenceNs = 0;

void BM_ReadWholeArchive(benchmark::State& state) {
    Fixture& f = Shared();
    double ns = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        auto bytes = Files::ReadAll(f.path);
        benchmark::DoNotOptimize(bytes->data());
        ns += double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count());
    }
    g_referenceNs = ns / double(state.iterations());
    state.counters["MB"] = double(Files::Size(f.path).value()) / 1e6;
}
BENCHMARK(BM_ReadWholeArchive)->Unit(benchmark::kMillisecond);

void BM_OpenCachedArchive(benchmark::State& state) {
    Shared();  // the archive is in the cache from here on
    Log::SetHandler(nullptr);
    Engine engine;
    double ns = 0;
    long growth = 0;
    for (auto _ : state) {
        long before = RssKiB();
        auto t0 = std::chrono::steady_clock::now();
        auto req = ArchiveCache::Fetch(kAddress, 1);
        auto archive = req->Take();
        if (!archive || (*archive)->ScenePaths().empty()) state.SkipWithError("the cached archive did not open");
        // The clock stops before memory is read again and the archive released, so the ratio
        // leaves both out, while the benchmark's own time includes them.
        ns += double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count());
        // Keeps the largest growth of any iteration; a shrinking process counts as 0.
        growth = std::max(growth, RssKiB() - before);
        ArchiveCache::ReleaseAll(false);
    }
    double per = ns / double(state.iterations());
    if (g_referenceNs > 0) state.counters["ratio_to_read_whole"] = per / g_referenceNs;
    state.counters["rss_growth_MB"] = double(growth) / 1024.0;
}
BENCHMARK(BM_OpenCachedArchive)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vistel

BENCHMARK_MAIN();
