// vistel-pack throughput (MB/s of content packed) on the demo catalogue and on a
// generated catalogue of about 1 GB, against `cp -r` of the same tree in the same run.
//
// Arg: worker threads. The generated catalogue has the shape of a real one: a few large videos, several
// hundred pictures, many small documents and icons, and three scene folders whose
// meshes are deflated into archives. Packs run without the final flush to disk
// (--no-sync), as does the reference copy: both measure the work, not the disk.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "pack/packer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int64_t kStamp = 1735689600;

std::string TempFolder(const char* tag) {
    std::string pattern = (fs::temp_directory_path() / (std::string("vistel-bench-") + tag + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

bool Run(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = 1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string BinDir() { return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin").string(); }

// Bytes that do not compress (media are compressed already) from a fixed seed.
void WriteRandomFile(const std::string& path, uint64_t size, uint64_t seed) {
    fs::create_directories(fs::path(path).parent_path());
    std::mt19937_64 rng(seed);
    std::vector<uint64_t> chunk(1 << 17);  // 1 MiB
    std::ofstream out(path, std::ios::binary);
    for (uint64_t left = size; left > 0;) {
        for (auto& w : chunk) w = rng();
        const uint64_t n = std::min<uint64_t>(left, chunk.size() * 8);
        out.write(reinterpret_cast<const char*>(chunk.data()), std::streamsize(n));
        left -= n;
    }
    out.close();
    const struct timespec times[2] = {{kStamp, 0}, {kStamp, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Mesh-like bytes: floats on a smooth surface, which deflate shrinks a little.
void WriteMeshFile(const std::string& path, uint64_t size, uint64_t seed) {
    fs::create_directories(fs::path(path).parent_path());
    std::mt19937 rng{uint32_t(seed)};
    std::uniform_real_distribution<float> jitter(-0.001f, 0.001f);
    std::vector<float> v(size / 4);
    for (size_t i = 0; i < v.size(); ++i) v[i] = float(i % 3) * 0.25f + float(i / 3 % 997) * 0.001f + jitter(rng);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size() * 4));
    const struct timespec times[2] = {{kStamp, 0}, {kStamp, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A scene document of `objects` objects, each with a mesh of the folder.
void WriteSceneDocument(const std::string& path, int objects) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << "{\n  \"version\": 1,\n  \"objects\": [\n";
    for (int i = 0; i < objects; ++i) {
        out << (i ? ",\n" : "") << "    { \"name\": \"Part " << i << "\", \"components\": [ { \"type\": \"MeshFilter\", "
            << "\"fields\": { \"mesh\": { \"$asset\": \"meshes/part" << i % 4 << ".glb\" } } } ] }";
    }
    out << "\n  ]\n}\n";
}

uint64_t TreeBytes(const std::string& root) {
    uint64_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file() && e.path().filename().string()[0] != '.') total += e.file_size();
    }
    return total;
}

// A generated content folder, removed when the program ends.
struct Catalogue {
    std::string src;
    uint64_t bytes = 0;
    Catalogue() = default;
    Catalogue(const Catalogue&) = delete;
    ~Catalogue() {
        std::error_code ec;
        if (!src.empty()) fs::remove_all(src, ec);
    }
};

// About 1 GB: 4 videos of 100 MB, 300 pictures of 1.2 MB, 1500 small files of 4-96 KB,
// configuration files, and 3 scene folders of 4 meshes (4 MB) and 8 textures (2 MB).
const Catalogue& LargeCatalogue() {
    static Catalogue cat;
    static const bool made = [] {
        cat.src = TempFolder("large");
        uint64_t seed = 1;
        const char* products[] = {"prod.alpha", "prod.beta", "prod.gamma"};
        WriteRandomFile(cat.src + "/config_vistel.json", 200 << 10, seed++);
        WriteRandomFile(cat.src + "/strings.json", 300 << 10, seed++);
        for (int p = 0; p < 3; ++p) {
            const std::string prod = products[p];
            WriteRandomFile(cat.src + "/" + prod + "/config_" + prod + ".json", 60 << 10, seed++);
            WriteRandomFile(cat.src + "/" + prod + "/strings_" + prod + ".json", 80 << 10, seed++);
            const std::string scene = cat.src + "/scenes/" + prod;
            WriteSceneDocument(scene + "/scenes/" + prod + ".scene", 600);
            for (int m = 0; m < 4; ++m) {
                WriteMeshFile(scene + "/meshes/part" + std::to_string(m) + ".glb", 4 << 20, seed++);
            }
            for (int t = 0; t < 8; ++t) {
                WriteRandomFile(scene + "/textures/tex" + std::to_string(t) + ".png", 2 << 20, seed++);
            }
        }
        for (int v = 0; v < 4; ++v) {
            WriteRandomFile(cat.src + "/" + products[v % 3] + "/video/clip" + std::to_string(v) + ".mp4",
                            100ull << 20, seed++);
        }
        for (int i = 0; i < 300; ++i) {
            WriteRandomFile(cat.src + "/" + products[i % 3] + "/gallery/photo" + std::to_string(i) + ".jpg",
                            1200 << 10, seed++);
        }
        for (int i = 0; i < 1500; ++i) {
            const uint64_t size = uint64_t(4 + (i * 37) % 93) << 10;
            WriteRandomFile(cat.src + "/images/small/icon" + std::to_string(i) + (i % 2 ? ".png" : ".json"), size,
                            seed++);
        }
        cat.bytes = TreeBytes(cat.src);
        return true;
    }();
    (void)made;
    return cat;
}

const Catalogue& DemoCatalogue() {
    static Catalogue cat;
    static const bool made = [] {
        cat.src = TempFolder("demo");
        fs::copy(VISTEL_DEMO_CATALOGUE, cat.src, fs::copy_options::recursive);
        if (!Run({BinDir() + "/vistel-demo-media", cat.src})) std::abort();
        cat.bytes = TreeBytes(cat.src);
        return true;
    }();
    (void)made;
    return cat;
}

// Seconds for `cp -r` of the catalogue into a fresh folder: the reference.
double CopySeconds(const Catalogue& cat) {
    const std::string out = TempFolder("copy");
    const auto start = Clock::now();
    if (!Run({"cp", "-r", cat.src, out + "/tree"})) std::abort();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    fs::remove_all(out);
    return seconds;
}

void PackCatalogue(benchmark::State& state, const Catalogue& cat) {
    vistel::pack::PackOptions options;
    options.src = cat.src;
    options.sync = false;
    options.jobs = unsigned(state.range(0));
    double packSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        copySeconds += CopySeconds(cat);
        // Into a fresh folder, as the copy: replacing an older tree would add its removal.
        options.out = TempFolder("out");
        const auto start = Clock::now();
        const auto result = vistel::pack::Packer::Pack(options);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        fs::remove_all(options.out);
        if (result.status != vistel::pack::PackResult::Status::Packed) {
            state.SkipWithError(("the pack failed: " + (result.problems.empty() ? "" : result.problems[0])).c_str());
            break;
        }
        state.SetIterationTime(seconds);
        packSeconds += seconds;
    }
    const double mb = double(cat.bytes) / 1e6 * double(state.iterations());
    state.counters["MB"] = double(cat.bytes) / 1e6;
    state.counters["pack_MB/s"] = mb / packSeconds;
    state.counters["cp_MB/s"] = mb / copySeconds;
    state.counters["pack/cp"] = copySeconds / packSeconds;
}

void BM_PackDemo(benchmark::State& state) { PackCatalogue(state, DemoCatalogue()); }
void BM_PackLargeCatalogue(benchmark::State& state) { PackCatalogue(state, LargeCatalogue()); }

// The same catalogue without its scene folders: copying and checksumming alone, with no
// archive to deflate.
void BM_PackLargeCatalogueFilesOnly(benchmark::State& state) {
    const Catalogue& full = LargeCatalogue();
    Catalogue files;
    files.src = full.src;
    const std::string aside = full.src + ".scenes";
    fs::rename(full.src + "/scenes", aside);
    files.bytes = TreeBytes(files.src);
    PackCatalogue(state, files);
    fs::rename(aside, full.src + "/scenes");
    files.src.clear();  // not this one's to remove
}

BENCHMARK(BM_PackDemo)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackLargeCatalogue)->Arg(1)->Arg(4)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackLargeCatalogueFilesOnly)->Arg(1)->Arg(4)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
