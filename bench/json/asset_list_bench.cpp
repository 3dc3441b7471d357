// Reading the asset list: parse and map a generated list of 20,000 files (~6 MB) into
// VistelDataList, against simdjson's own parse of the same bytes (the reference: a
// reused DOM parser on an already padded buffer, i.e. simdjson at its fastest).
// After the run the program prints the throughput ratio; the goal is >= 0.5.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <simdjson.h>

#include "content/vistel_data_list.h"
#include "platform/json/json_reader.h"
#include "platform/json/json_record_writer.h"
#include "support/interleaved.h"
#include "support/ratio_reporter.h"

namespace vistel {
namespace {

const std::string& AssetListText() {
    static const std::string text = [] {
        std::mt19937 rng(7);
        const char* kinds[][3] = {{"gallery", "jpg", "image/jpeg"},
                                  {"thumbnails", "png", "image/png"},
                                  {"videos", "mp4", "video/mp4"},
                                  {"config", "json", "application/json"}};
        VistelDataList list;
        for (int i = 0; i < 20000; ++i) {
            VistelDataFile& f = list.Add();
            auto& kind = kinds[rng() % 4];
            std::string product = "vistel_product_" + std::to_string(i % 37);
            std::string base = product + "_" + kind[0] + "_item_" + std::to_string(100000 + i);
            const std::string filename = base + "." + kind[1];
            f.filename = filename;
            f.slug = "products-" + product + "-" + kind[0] + "-" + std::to_string(100000 + i) + "-" + kind[1] + "-" +
                     std::to_string(rng() % 1000000);
            f.path = "products/" + product + "/" + kind[0] + "/" + filename;
            f.size = rng() % 50000000;
            f.updated_at = 1700000000 + rng() % 30000000;
            f.mime_type = kind[2];
            f.checksum = uint32_t(rng());
        }
        return WriteJson(list, false);
    }();
    return text;
}

void BM_SimdjsonParse(benchmark::State& state) {
    simdjson::padded_string padded(AssetListText());
    simdjson::dom::parser parser;
    for (auto _ : state) {
        auto doc = parser.parse(padded);
        if (doc.error()) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.value_unsafe());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(padded.size()));
}
BENCHMARK(BM_SimdjsonParse)->Unit(benchmark::kMillisecond)->Repetitions(9);

void BM_ReadAssetList(benchmark::State& state) {
    const std::string& text = AssetListText();
    size_t files = 0;
    for (auto _ : state) {
        auto list = ReadJson<VistelDataList>(text);
        if (!list) state.SkipWithError(list.error().c_str());
        files = list->assets.size();
        benchmark::DoNotOptimize(list);
        // Freeing the list is not part of reading it.
        state.PauseTiming();
        list = Failure{};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["files"] = double(files);
}
BENCHMARK(BM_ReadAssetList)->Unit(benchmark::kMillisecond)->Repetitions(9);

// For scale: the same mapping into the same records (made in the list's arena) written by
// hand against simdjson's DOM, with no declaration, no checks of shape and no error paths.
// What the reader's generic machinery costs is the gap between this and BM_ReadAssetList.
void BM_HandWrittenMapping(benchmark::State& state) {
    const std::string& text = AssetListText();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        VistelDataList list;
        auto doc = parser.parse(text.data(), text.size(), true);
        simdjson::dom::array assets = doc["assets"].get_array().value_unsafe();
        for (simdjson::dom::element e : assets) {
            simdjson::dom::object o = e.get_object().value_unsafe();
            VistelDataFile& f = list.Add();
            for (auto m : o) {
                if (m.key == "filename") f.filename = m.value.get_string().value_unsafe();
                else if (m.key == "slug") f.slug = m.value.get_string().value_unsafe();
                else if (m.key == "path") f.path = m.value.get_string().value_unsafe();
                else if (m.key == "size") f.size = uint32_t(m.value.get_uint64().value_unsafe());
                else if (m.key == "updated_at") f.updated_at = uint32_t(m.value.get_uint64().value_unsafe());
                else if (m.key == "mime_type") f.mime_type = m.value.get_string().value_unsafe();
                else if (m.key == "checksum") f.checksum = uint32_t(m.value.get_uint64().value_unsafe());
            }
        }
        benchmark::DoNotOptimize(list);
        state.PauseTiming();
        list = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_HandWrittenMapping)->Unit(benchmark::kMillisecond)->Repetitions(9);

// The same by hand with simdjson On-Demand, which the reader is built on: its input
// copied into a reused padded buffer, as the reader does.
void BM_HandWrittenOnDemand(benchmark::State& state) {
    const std::string& text = AssetListText();
    simdjson::ondemand::parser parser;
    simdjson::padded_string copy(text.size());
    for (auto _ : state) {
        VistelDataList list;
        std::memcpy(copy.data(), text.data(), text.size());
        auto doc = parser.iterate(copy);
        auto assets = doc["assets"].get_array();
        for (auto e : assets) {
            VistelDataFile& f = list.Add();
            for (auto m : e.get_object()) {
                std::string_view key = m.unescaped_key().value_unsafe();
                if (key == "filename") f.filename = m.value().get_string().value_unsafe();
                else if (key == "slug") f.slug = m.value().get_string().value_unsafe();
                else if (key == "path") f.path = m.value().get_string().value_unsafe();
                else if (key == "size") f.size = uint32_t(m.value().get_uint64().value_unsafe());
                else if (key == "updated_at") f.updated_at = uint32_t(m.value().get_uint64().value_unsafe());
                else if (key == "mime_type") f.mime_type = m.value().get_string().value_unsafe();
                else if (key == "checksum") f.checksum = uint32_t(m.value().get_uint64().value_unsafe());
            }
        }
        benchmark::DoNotOptimize(list);
        state.PauseTiming();
        list = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_HandWrittenOnDemand)->Unit(benchmark::kMillisecond)->Repetitions(9);

// Writing the same list back, for scale (no goal).
void BM_WriteAssetList(benchmark::State& state) {
    auto list = ReadJson<VistelDataList>(AssetListText());
    for (auto _ : state) benchmark::DoNotOptimize(WriteJson(*list, false));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(AssetListText().size()));
}
BENCHMARK(BM_WriteAssetList)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vistel

int main(int argc, char** argv) {
    if (!vistel::bench::InitializeInterleaved(argc, argv)) return 1;
    std::printf("asset list: %zu bytes, 20000 files\n", vistel::AssetListText().size());
    vistel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Throughput: the reference's time over the reader's.
    auto ratio = [&](const char* reference, const char* measured, const char* text) {
        if (auto r = reporter.TimeRatio(measured, reference)) std::printf("%s: %.2f\n", text, *r);
    };
    ratio("BM_SimdjsonParse", "BM_ReadAssetList", "read asset list / simdjson parse, throughput ratio (goal >= 0.50)");
    ratio("BM_HandWrittenOnDemand", "BM_ReadAssetList", "read asset list / hand-written On-Demand mapping, throughput ratio");
    benchmark::Shutdown();
    return 0;
}
