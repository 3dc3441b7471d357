// Engine overhead per frame: 10,000 components with an Update and 1,000 routines that
// wait a frame at a time. The reference is the same work as plain virtual calls in a loop.

#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/log/log.h"

namespace vistel {
namespace {

class Ticker : public Component {
    VISTEL_COMPONENT(Ticker)
public:
    uint64_t ticks = 0;
    void Update() override { ++ticks; }
};

class Waiter : public Component {
    VISTEL_COMPONENT(Waiter)
public:
    uint64_t resumes = 0;
    static Routine Loop(Waiter* w) {
        for (;;) {
            co_await WaitForNextFrame();
            ++w->resumes;
        }
    }
};

void BM_EngineFrame(benchmark::State& state) {
    Log::SetHandler(nullptr);
    Engine engine;
    const int components = int(state.range(0));
    const int routines = int(state.range(1));
    for (int i = 0; i < components; ++i) Object::Create("t" + std::to_string(i))->AddComponent<Ticker>();
    for (int i = 0; i < routines; ++i) {
        auto* w = Object::Create("w" + std::to_string(i))->AddComponent<Waiter>();
        w->StartCoroutine(Waiter::Loop(w));
    }
    engine.RunFrame(1.0 / 60);
    for (auto _ : state) engine.RunFrame(1.0 / 60);
}
BENCHMARK(BM_EngineFrame)->Args({10000, 1000})->Unit(benchmark::kMicrosecond);

// Reference: the bare cost of 11,000 virtual calls a frame, with no engine rules.
struct Plain {
    virtual ~Plain() = default;
    virtual void Update() = 0;
};
struct PlainTicker : Plain {
    uint64_t ticks = 0;
    void Update() override { ++ticks; }
};
void BM_PlainVirtualCalls(benchmark::State& state) {
    std::vector<std::unique_ptr<Plain>> all;
    for (int i = 0; i < state.range(0); ++i) all.push_back(std::make_unique<PlainTicker>());
    for (auto _ : state) {
        for (auto& p : all) p->Update();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainVirtualCalls)->Arg(11000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vistel

BENCHMARK_MAIN();
