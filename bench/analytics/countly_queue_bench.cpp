// Cost of queueing one event on the main thread (one tap's report) while a session is open
// and the queue already holds N unsent entries (a phone that has been offline): each event
// is written through to the buffer file. The reference is the same event queued without a
// session, which stays in memory; the figure to compare is the time per event against the
// reference and against a frame (16.7 ms at 60 frames a second).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "analytics/countly_behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/log/log.h"
#include "platform/store/files.h"
#include "platform/store/prefs.h"
#include "platform/store/settings.h"

namespace vistel {
namespace {

class Quiet final : public LogHandler {
public:
    void Message(LogType, const std::string&) override {}
};

void Queue(benchmark::State& state, bool session) {
    Log::SetHandler(std::make_shared<Quiet>());
    std::string pattern = (std::filesystem::temp_directory_path() / "countly_bench_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return state.SkipWithError("no temporary folder");
    Files::SetDataPath(pattern);
    if (!Prefs::Open(pattern + "/prefs.db")) return state.SkipWithError("no preference store");
    Settings::Set("analytics-host", "127.0.0.1:1");  // unreachable: nothing is ever sent
    Settings::Set("app-key", "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c");
    CountlyBehaviour::SetErrorDelay(std::chrono::hours(1));
    {
        Engine engine;
        auto* client = Object::Create("Countly")->AddComponent<CountlyBehaviour>();
        engine.RunFrame(1.0 / 60);
        if (session) client->SetIsEnabled(true);
        for (int i = 0; i < state.range(0); ++i) client->SendEvent("product-select-demo-item-" + std::to_string(i));
        int n = 0;
        for (auto _ : state) client->SendEvent("product-feature-tv-" + std::to_string(n++));
        state.counters["queued"] = double(client->QueueEntries().size());
        client->SetIsEnabled(false);
    }
    Prefs::Close();
    CountlyBehaviour::ResetStatics();
    Settings::Reset();
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
}

void BM_QueueWithASession(benchmark::State& state) { Queue(state, true); }
void BM_QueueWithoutASession(benchmark::State& state) { Queue(state, false); }

BENCHMARK(BM_QueueWithASession)->Arg(0)->Arg(100)->Arg(1000)->Iterations(200)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_QueueWithoutASession)->Arg(0)->Arg(1000)->Iterations(200)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace vistel

BENCHMARK_MAIN();
