#pragma once

// The main body shared by the Google Benchmark programs of bench/: a default repetition count
// that a --benchmark_repetitions given on the command line overrides, then the usual run.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// Runs the registered benchmarks with `defaultRepetitionsFlag` (e.g. "--benchmark_repetitions=9")
// placed before the user's arguments, so that the user's own count, parsed later, wins. Returns
// the process exit code (1 for unrecognised arguments).
inline int RunBenchmarksWithDefaultRepetitions(int argc, char** argv, const char* defaultRepetitionsFlag) {
    std::vector<char*> arguments(argv, argv + argc);
    std::string defaultRepetitions = defaultRepetitionsFlag;
    arguments.insert(arguments.begin() + 1, defaultRepetitions.data());
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
