// Four 64 MB files downloaded at once from a local TLS server: through VistelDataFile (four
// download workers, streamed to the cache folder) against the `curl` command fetching
// the same files from the same server at once (the reference). Reported per iteration:
//   throughput_ratio                    ours / curl (goal: at least 0.9)
//   throughput_ratio_vs_curl_fsync      ours / (curl, then each file flushed to the disk): the
//                                       same durability as the cache, which flushes a file
//                                       fetched on its own before it replaces the cached copy
//                                       (a batch's files are flushed together instead)
//   durable_floor_ratio                 (curl, then flushed) / curl: the most any flushed write
//                                       can reach of throughput_ratio on this disk
//   peak_rss_growth_per_download_MB     peak resident memory over the start, per download (goal: at most 4)
// The server runs in a child process, so that its memory and its threads stay out of both.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "content/vistel_asset_loader.h"
#include "content/vistel_data_file.h"
#include "devserver/dev_server.h"
#include "support/child_server.h"
#include "platform/device/network.h"
#include "platform/log/log.h"
#include "platform/net/http_client.h"
#include "platform/store/files.h"

extern char** environ;

namespace vistel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 4;
constexpr size_t kFileSize = size_t(64) * 1024 * 1024;

struct Setup {
    fs::path dir;       // served tree, TLS files, caches
    bench::ChildServer server;
};
Setup g;

std::string Path(int i) { return "/2/bench/f" + std::to_string(i) + ".bin"; }

long KbFromStatus(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

// Resets the peak resident size to the current one (Linux).
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double OurDownloads(const fs::path& cache) {
    fs::remove_all(cache);
    fs::create_directories(cache / "vistel");
    VistelAssetLoader::localCachePath = cache.string() + "/";
    std::vector<std::shared_ptr<VistelDataFile>> files;
    for (int i = 0; i < kFiles; ++i) {
        auto f = std::make_shared<VistelDataFile>();
        f->filename = "f" + std::to_string(i) + ".bin";
        f->slug = f->filename;
        f->path = "bench/" + f->filename;
        f->size = uint32_t(kFileSize);
        files.push_back(f);
    }
    const auto t0 = Clock::now();
    for (auto& f : files) f->Download(false, std::nullopt);
    if (!VistelDataFile::WaitForDownloads(std::chrono::minutes(5))) std::fprintf(stderr, "downloads did not end\n");
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    for (auto& f : files)
        if (!f->IsCached.load() || Files::Size(f->LocalFilename()).value() != kFileSize) std::fprintf(stderr, "download of %s failed\n", f->filename.c_str());
    return seconds;
}

double CurlDownloads(const fs::path& cache, bool durable) {
    fs::remove_all(cache);
    fs::create_directories(cache);
    std::vector<pid_t> children;
    const auto t0 = Clock::now();
    for (int i = 0; i < kFiles; ++i) {
        std::string out = (cache / ("f" + std::to_string(i) + ".bin")).string();
        std::string url = "https://127.0.0.1:" + std::to_string(g.server.port()) + Path(i);
        const char* argv[] = {"curl", "-s", "-S", "--fail", "--http1.1", "--cacert", g.server.caFile().c_str(), "-o", out.c_str(), url.c_str(), nullptr};
        pid_t pid = 0;
        if (::posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char**>(argv), environ) == 0) children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "curl failed\n");
    }
    if (durable) {
        // What the cache does before a file replaces its cached copy: flush it to the disk.
        std::vector<std::thread> flushers;
        for (int i = 0; i < kFiles; ++i)
            flushers.emplace_back([path = cache / ("f" + std::to_string(i) + ".bin")] {
                int fd = ::open(path.c_str(), O_RDONLY);
                if (fd >= 0) ::fsync(fd), ::close(fd);
            });
        for (auto& t : flushers) t.join();
    }
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_FourConcurrentDownloadsVsCurl(benchmark::State& state) {
    Log::SetHandler(nullptr);
    Network::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    HttpClient::SetCaFile(g.server.caFile());
    VistelAssetLoader::SetContentHost("127.0.0.1:" + std::to_string(g.server.port()));
    double ours = 0, curl = 0, curlDurable = 0, growthKb = 0;
    for (auto _ : state) {
        const long before = KbFromStatus("VmRSS:");
        ResetPeak();
        const double t = OurDownloads(g.dir / "cache-ours");
        growthKb = std::max(growthKb, double(KbFromStatus("VmHWM:") - before));
        ours += t;
        curl += CurlDownloads(g.dir / "cache-curl", false);
        curlDurable += CurlDownloads(g.dir / "cache-curl", true);
        state.SetIterationTime(t);
    }
    const double bytes = double(kFiles) * double(kFileSize) * double(state.iterations());
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["ours_MBps"] = bytes / ours / 1e6;
    state.counters["curl_MBps"] = bytes / curl / 1e6;
    state.counters["curl_fsync_MBps"] = bytes / curlDurable / 1e6;
    state.counters["throughput_ratio"] = curl / ours;
    state.counters["throughput_ratio_vs_curl_fsync"] = curlDurable / ours;
    state.counters["durable_floor_ratio"] = curl / curlDurable;
    state.counters["peak_rss_growth_per_download_MB"] = growthKb / 1024.0 / kFiles;
    fs::remove_all(g.dir / "cache-ours");
    fs::remove_all(g.dir / "cache-curl");
}
BENCHMARK(BM_FourConcurrentDownloadsVsCurl)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

bool WriteServedTree() {
    fs::create_directories(g.dir / "2" / "bench");
    std::mt19937_64 rng(42);
    std::vector<uint64_t> block(kFileSize / 8);
    for (int i = 0; i < kFiles; ++i) {
        for (auto& w : block) w = rng();
        std::ofstream(g.dir / "2" / "bench" / ("f" + std::to_string(i) + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(block.data()), std::streamsize(kFileSize));
    }
    return true;
}

}  // namespace
}  // namespace vistel

int main(int argc, char** argv) {
    return vistel::bench::ServedBenchmarkMain(argc, argv, "vistel-download-bench", vistel::g.dir, vistel::g.server,
                                              vistel::WriteServedTree);
}
