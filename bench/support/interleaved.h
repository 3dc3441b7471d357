#pragma once
// benchmark::Initialize for a program that measures a reference beside its own code: random
// interleaving is turned on, so that the two take turns and a busy machine slows both alike.
// False (and the argument named on standard error) when an argument is not understood.
//
//     if (!bench::InitializeInterleaved(argc, argv)) return 1;

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace vistel::bench {

inline bool InitializeInterleaved(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

}  // namespace vistel::bench
