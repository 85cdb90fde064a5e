#pragma once
// The figures every benchmark reports: nine repetitions as min / median / max (the median is one of
// the library's own aggregates).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace bench {

inline void MinMedianMax(benchmark::internal::Benchmark* b) {
    b->Repetitions(9)
        ->ComputeStatistics(
            "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics(
            "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

} // namespace bench
