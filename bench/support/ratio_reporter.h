#pragma once
// A console reporter that keeps, per benchmark, the median real time of its repetitions
// (or the time of its only run) and its counters, so that a program can print its
// figures as ratios against a reference measured in the same run.
//
//     bench::RatioReporter reporter;
//     benchmark::RunSpecifiedBenchmarks(&reporter);
//     reporter.PrintRatio("BM_Curl", "BM_Ours", "ours / curl, time ratio", "<= 1.2");

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vistel::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    std::map<std::string, std::map<std::string, double>> counters;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (auto& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.function_name;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single) continue;
            seconds[name] = run.GetAdjustedRealTime();
            for (auto& [key, counter] : run.counters) counters[name][key] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // measured / reference of the kept times.
    std::optional<double> TimeRatio(const std::string& reference, const std::string& measured) const {
        auto r = seconds.find(reference), m = seconds.find(measured);
        if (r == seconds.end() || m == seconds.end() || r->second <= 0) return std::nullopt;
        return m->second / r->second;
    }
    std::optional<double> Counter(const std::string& benchmark, const std::string& name) const {
        auto b = counters.find(benchmark);
        if (b == counters.end()) return std::nullopt;
        auto c = b->second.find(name);
        if (c == b->second.end()) return std::nullopt;
        return c->second;
    }

    // One line "text: ratio (goal GOAL)", or why there is none.
    static void PrintFigure(const std::string& text, std::optional<double> value, const std::string& goal) {
        if (value) std::printf("%s: %.2f (goal %s)\n", text.c_str(), *value, goal.c_str());
        else std::printf("%s: not measured (goal %s)\n", text.c_str(), goal.c_str());
    }
};

}  // namespace vistel::bench
