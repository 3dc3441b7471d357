// Opening the demo's products inside the real application, against the packed demo
// catalogue served over TLS by a child process (its CPU time is not counted here).
//
// BM_WarmOpenLargest: the product with the largest scene archive, its folder and archive
//   already on the device, opened from the product list (another product loaded before,
//   as when the user goes from one product to the next): from the tap to the frame in
//   which the stage product:NAME holds (scene attached, mode buttons built, first mode
//   applied). Frames run back to back. The load's own waits are whole frames (one after
//   the folder batch starts, two after an unload, three around the attach, the product's
//   wait for the end of frame); what those frames cost with nothing to do is the idle
//   frame, measured beside it.
//     cpu_ms                  process CPU time from the tap to the stage
//     frames                  frames run meanwhile
//     idle_frame_cpu_ms       one frame of "Main" with the product shown and nothing to do
//     cpu_beyond_waits_ms     cpu_ms − frames × idle_frame_cpu_ms (goal: at most 50)
//
// BM_ColdOpenDownload / BM_CurlSameFiles: the same product with nothing of it on the
//   device: its folder files and its archive downloaded as a tap downloads them, against
//   curl fetching the same files and archive from the same server in one run (the
//   reference). Reported: bytes, and throughput in MB/s, each the median of five runs of
//   ten; the ratio ours / curl (goal: at least 0.9). The files are small (the largest
//   product is some 50 kB), so both sides are mostly connection set-up and latency.
//
// BM_OpenCloseEveryProduct: every demo product opened and closed ten times in a row;
//   resident size after the first cycle and after the last.
//     rss_first_mb, rss_last_mb, rss_growth_ratio = last / first (goal: at most 1.05)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/application_statics.h"
#include "app/application_start.h"
#include "app/vistel_control.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "content/vistel_data_file.h"
#include "content/vistel_data_list.h"
#include "pack/packer.h"
#include "platform/core/engine.h"
#include "platform/device/network.h"
#include "platform/input/screen.h"
#include "platform/log/log.h"
#include "platform/net/http_client.h"
#include "platform/net/net_workers.h"
#include "platform/scene/archive_cache.h"
#include "platform/store/files.h"
#include "platform/store/prefs.h"
#include "support/child_server.h"
#include "support/ratio_reporter.h"

extern char** environ;

namespace vistel {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;
constexpr double kFrameDt = 1.0 / 60;

struct Setup {
    fs::path dir;  // src/, out/ (served), data/
    bench::ChildServer server;
    std::string largest;  // the scene with the largest archive
    std::vector<std::string> products;
};
Setup g;

class CountingLog final : public LogHandler {
public:
    void Message(LogType type, const std::string& text) override {
        // The tiles ask which products are on the device; the answer "no" is logged as an error.
        if (text.rfind("Product scene not ready", 0) == 0) return;
        if (type == LogType::Error || type == LogType::Exception) {
            ++errors;
            if (last.empty()) last = text;
        }
    }
    int errors = 0;
    std::string last;
};

double ProcessCpu() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---- the application

struct App {
    std::unique_ptr<Engine> engine;
    std::shared_ptr<CountingLog> log = std::make_shared<CountingLog>();

    void Boot() {
        Log::SetHandler(log);
        Network::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        const std::string data = (g.dir / "data").string();
        Files::SetDataPath(data);
        (void)Prefs::Open(Files::Join(data, "prefs.db"));
        Prefs::SetInt("FirstRunDone_demo-2025-1", 1);
        Prefs::SetInt("CountlyOptOut", 0);
        HttpClient::SetCaFile(g.server.caFile());
        VistelAssetLoader::SetContentHost("127.0.0.1:" + std::to_string(g.server.port()));
        engine = std::make_unique<Engine>();
        Screen::SetSize(1080, 1920);
        StartApplication();
    }
    void Shutdown() {
        engine.reset();
        ResetApplicationStatics();
        NetWorkers::ResetStatics();
        Prefs::Close();
        Log::SetHandler(std::make_shared<StderrLogHandler>());
    }
    // Frames back to back until the condition holds; false after 60 s.
    bool Until(const std::function<bool()>& cond, int* frames = nullptr) {
        const auto deadline = SteadyClock::now() + std::chrono::seconds(60);
        while (!cond()) {
            if (SteadyClock::now() > deadline) return false;
            engine->RunFrame(kFrameDt);
            if (frames) ++*frames;
        }
        return true;
    }
    bool ToTheList() {
        return Until([] {
            auto* c = VistelControl::Instance();
            return c && c->ListReady() && !VistelAssetLoader::Loading();
        });
    }
    // Boot, then the product list; when the list does not come, the benchmark is skipped
    // and the application shut down.
    bool BootToTheList(benchmark::State& state) {
        Boot();
        if (ToTheList()) return true;
        state.SkipWithError("no list");
        Shutdown();
        return false;
    }
    static bool Opened(const std::string& name) {
        return VistelAssetLoader::LoadedProduct == name && VistelControl::DidLoadScene() &&
               VistelControl::didInitProduct && VistelControl::Mode() >= 0;
    }
    static bool Settled() {
        if (VistelControl::WillLoadScene() || !VistelControl::canShowList || VistelAssetLoader::LoadingAssetsFolder())
            return false;
        for (auto& f : VistelAssetLoader::Assets->assets)
            if (f->PrefsNeedSaving) return false;
        return true;
    }
    bool Open(const std::string& name, int* frames = nullptr) {
        VistelControl::Instance()->LoadProduct(name);
        return Until([&] { return Opened(name); }, frames);
    }
    bool BackToTheList() {
        if (!Until(Settled)) return false;
        VistelControl::Instance()->ShowProductList();
        return VistelControl::Instance()->ListVisible();
    }
};

// Bytes of a product's folder files and its archive, and their addresses.
std::vector<std::pair<std::string, uint64_t>> ProductFiles(const std::string& name) {
    std::vector<std::pair<std::string, uint64_t>> out;
    for (auto& f : VistelAssetLoader::Assets->assets)
        if (f->InFolder(name)) out.emplace_back(f->DownloadUrl(), f->size);
    const std::string archive = VistelAssetLoader::SceneArchiveAddress(name);
    std::string segment = name;
    std::replace(segment.begin(), segment.end(), '.', '_');
    out.emplace_back(archive, fs::file_size(g.dir / "out" / "2" / "assetbundles" / "Android" / segment));
    return out;
}

// Removes a product's folder files and archive from the device.
void Forget(const std::string& name) {
    for (auto& f : VistelAssetLoader::Assets->assets) {
        if (!f->InFolder(name)) continue;
        std::error_code ec;
        fs::remove(f->LocalFilename(), ec);
        f->CheckCache();
    }
    std::error_code ec;
    fs::remove_all(fs::path(ArchiveCache::PathFor(VistelAssetLoader::SceneArchiveAddress(name), 1)).parent_path(), ec);
}

void BM_WarmOpenLargest(benchmark::State& state) {
    App app;
    app.Boot();
    const std::string other = g.largest == g.products[0] ? g.products[1] : g.products[0];
    if (!app.ToTheList() || !app.Open(g.largest) || !app.BackToTheList() || !app.Open(other) || !app.BackToTheList()) {
        state.SkipWithError("the products did not open");
        app.Shutdown();
        return;
    }
    double cpu = 0, idle = 0;
    int frames = 0;
    for (auto _ : state) {
        int n = 0;
        const auto t0 = SteadyClock::now();
        const double c0 = ProcessCpu();
        const bool ok = app.Open(g.largest, &n);
        const double c1 = ProcessCpu();
        state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - t0).count());
        if (!ok || app.log->errors) {
            state.SkipWithError(("the warm open failed: " + app.log->last).c_str());
            break;
        }
        cpu += c1 - c0;
        frames += n;
        // The idle frame, with this product shown.
        app.Until(App::Settled);
        constexpr int kIdle = 120;
        const double i0 = ProcessCpu();
        for (int i = 0; i < kIdle; ++i) app.engine->RunFrame(kFrameDt);
        idle += (ProcessCpu() - i0) / kIdle;
        if (!app.BackToTheList() || !app.Open(other) || !app.BackToTheList()) {
            state.SkipWithError("the other product did not open");
            break;
        }
    }
    const double n = double(state.iterations());
    state.counters["cpu_ms"] = cpu / n * 1e3;
    state.counters["frames"] = frames / n;
    state.counters["idle_frame_cpu_ms"] = idle / n * 1e3;
    state.counters["cpu_beyond_waits_ms"] = (cpu - frames * (idle / n)) / n * 1e3;
    app.Shutdown();
}
BENCHMARK(BM_WarmOpenLargest)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ColdOpenDownload(benchmark::State& state) {
    App app;
    if (!app.BootToTheList(state)) return;
    uint64_t bytes = 0;
    for (const auto& [url, size] : ProductFiles(g.largest)) bytes += size;
    double seconds = 0;
    for (auto _ : state) {
        Forget(g.largest);
        // The downloads: from the tap to the archive's arrival (the folder batch comes first).
        const auto t0 = SteadyClock::now();
        VistelControl::Instance()->LoadProduct(g.largest);
        const bool ok = app.Until([] { return VistelAssetLoader::VistelAssetBundleInfos().WasDownloaded(g.largest, 1) &&
                                              VistelControl::Instance()->preloadedArchive; });
        const double s = std::chrono::duration<double>(SteadyClock::now() - t0).count();
        state.SetIterationTime(s);
        seconds += s;
        if (!ok || !app.Until([] { return App::Opened(g.largest); }) || !app.BackToTheList()) {
            state.SkipWithError("the cold open failed");
            break;
        }
        VistelAssetLoader::vistelAssetBundleInfos = {};
        // Unloaded by the next open: open the empty name to leave nothing loaded.
        VistelControl::Instance()->StartCoroutine(VistelControl::Instance()->LoadSceneAsync("", true));
        app.Until(App::Settled);
    }
    state.counters["bytes"] = double(bytes);
    state.counters["MB_per_s"] = double(bytes) * double(state.iterations()) / seconds / 1e6;
    app.Shutdown();
}
BENCHMARK(BM_ColdOpenDownload)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CurlSameFiles(benchmark::State& state) {
    App app;
    if (!app.BootToTheList(state)) return;
    // Into files, as the application keeps them (it also checks and renames each).
    const fs::path into = g.dir / "curl";
    fs::create_directories(into);
    std::vector<std::string> args = {"curl", "--silent", "--fail", "--cacert", g.server.caFile()};
    uint64_t bytes = 0;
    int n = 0;
    for (const auto& [url, size] : ProductFiles(g.largest)) {
        args.insert(args.end(), {"--output", (into / std::to_string(n++)).string(), url});
        bytes += size;
    }
    app.Shutdown();
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = SteadyClock::now();
        const bool ok = Run(args);
        const double s = std::chrono::duration<double>(SteadyClock::now() - t0).count();
        state.SetIterationTime(s);
        seconds += s;
        if (!ok) {
            state.SkipWithError("curl failed");
            break;
        }
    }
    state.counters["bytes"] = double(bytes);
    state.counters["MB_per_s"] = double(bytes) * double(state.iterations()) / seconds / 1e6;
}
BENCHMARK(BM_CurlSameFiles)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenCloseEveryProduct(benchmark::State& state) {
    App app;
    if (!app.BootToTheList(state)) return;
    auto cycle = [&] {
        for (const auto& p : g.products) {
            VistelControl* c = VistelControl::Instance();
            const bool mde = p == "vistel.home";
            if (mde) c->LoadMDE(p);
            else c->LoadProduct(p);
            if (!app.Until([&] { return App::Opened(p); }) || !app.BackToTheList()) return false;
        }
        VistelControl::Instance()->StartCoroutine(VistelControl::Instance()->LoadSceneAsync("", true));
        return app.Until(App::Settled);
    };
    double first = 0, last = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            if (!cycle()) {
                state.SkipWithError("a product did not open");
                app.Shutdown();
                return;
            }
            if (i == 0) first = ResidentMb();
        }
        last = ResidentMb();
    }
    state.counters["rss_first_mb"] = first;
    state.counters["rss_last_mb"] = last;
    state.counters["rss_growth_ratio"] = last / first;
    app.Shutdown();
}
BENCHMARK(BM_OpenCloseEveryProduct)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- the catalogue and its server

bool Prepare() {
    char pattern[] = "/tmp/vistel-product-open-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return false;
    g.dir = pattern;
    std::error_code ec;
    const fs::path bin = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "bin";
    fs::copy(VISTEL_DEMO_CATALOGUE, g.dir / "src", fs::copy_options::recursive, ec);
    if (ec || !Run({(bin / "vistel-demo-media").string(), (g.dir / "src").string()})) return false;
    pack::PackOptions options;
    options.src = (g.dir / "src").string();
    options.out = (g.dir / "out").string();
    options.sync = false;
    if (pack::Packer::Pack(options).status != pack::PackResult::Status::Packed) return false;
    uint64_t largest = 0;
    for (auto& e : fs::directory_iterator(g.dir / "out" / "2" / "assetbundles" / "Android")) {
        if (e.file_size() <= largest) continue;
        largest = e.file_size();
        g.largest = e.path().filename().string();
        std::replace(g.largest.begin(), g.largest.end(), '_', '.');
    }
    std::ifstream config(g.dir / "src" / "config_vistel.json");
    std::string text((std::istreambuf_iterator<char>(config)), {});
    for (const char* p : {"vistel.speaker", "vistel.lamp", "vistel.home", "vistel.soundbar", "vistel.subwoofer",
                          "vistel.headphones", "vistel.floorlamp", "vistel.pendant", "vistel.thermostat",
                          "vistel.purifier", "vistel.camera", "vistel.doorbell", "vistel.hub", "vistel.kitchen"})
        if (text.find(std::string("\"") + p + "\"") != std::string::npos) g.products.push_back(p);
    fs::create_directories(g.dir / "data");
    return !g.largest.empty() && g.products.size() >= 2 && g.server.Start(g.dir / "out");
}

}  // namespace
}  // namespace vistel

int main(int argc, char** argv) {
    if (auto code = vistel::bench::ChildServer::ServeIfChild(argc, argv)) return *code;
    if (!vistel::Prepare()) {
        std::fprintf(stderr, "cannot prepare the demo catalogue or its server\n");
        return 1;
    }
    std::printf("largest product: %s\n", vistel::g.largest.c_str());
    benchmark::Initialize(&argc, argv);
    vistel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto counter = [&](const char* bench, const char* name) { return reporter.Counter(bench, name); };
    auto ours = counter("BM_ColdOpenDownload", "MB_per_s"), curl = counter("BM_CurlSameFiles", "MB_per_s");
    std::optional<double> throughput;
    if (ours && curl && *curl > 0) throughput = *ours / *curl;
    vistel::bench::RatioReporter::PrintFigure("cold open download throughput / curl's", throughput, ">= 0.90");
    vistel::bench::RatioReporter::PrintFigure("warm open of the largest product, CPU beyond its frame waits (ms)",
                                              counter("BM_WarmOpenLargest", "cpu_beyond_waits_ms"), "<= 50");
    vistel::bench::RatioReporter::PrintFigure("resident size after ten open-close cycles / after the first",
                                              counter("BM_OpenCloseEveryProduct", "rss_growth_ratio"), "<= 1.05");
    benchmark::Shutdown();
    vistel::bench::ChildServer* server = &vistel::g.server;
    server->Stop();
    std::error_code ec;
    std::filesystem::remove_all(vistel::g.dir, ec);
    return 0;
}
