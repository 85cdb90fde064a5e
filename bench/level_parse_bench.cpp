// The shipped level pages read into the level asset (page records straight from the text, sheet
// parser and level check), against nlohmann-json's own parse of the same files. Prints the ratio at the end.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "Scripts/Level Assets/LevelParams.h"
#include "engine/core/AssetPath.h"

namespace {

struct Files {
    std::string up, down;
};

const Files& ShippedFiles() {
    static const Files files = [] {
        auto read = [](const char* relative) {
            std::ifstream in(engine::AssetPath(relative), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        };
        return Files{read("levels/LevelUp.json"), read("levels/LevelDown.json")};
    }();
    return files;
}

Page ToPage(const std::string& text, const char* name) {
    Page page;
    page.pageName = name;
    FillPageFromText(page, text);
    return page;
}

void BM_LevelAssetFromShippedFiles(benchmark::State& state) {
    const Files& files = ShippedFiles();
    LevelParams asset;
    for (auto _ : state) {
        std::vector<Page> pages;
        pages.push_back(ToPage(files.up, "LevelUp"));
        pages.push_back(ToPage(files.down, "LevelDown"));
        if (!asset.Load(pages)) state.SkipWithError("the shipped levels did not load");
        benchmark::DoNotOptimize(asset.levels.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(files.up.size() + files.down.size()));
}
BENCHMARK(BM_LevelAssetFromShippedFiles);

// The sheet parser and level check alone, from pages already in memory.
void BM_LevelAssetFromPages(benchmark::State& state) {
    const Files& files = ShippedFiles();
    std::vector<Page> pages = {ToPage(files.up, "LevelUp"), ToPage(files.down, "LevelDown")};
    LevelParams asset;
    for (auto _ : state) {
        if (!asset.Load(pages)) state.SkipWithError("the shipped levels did not load");
        benchmark::DoNotOptimize(asset.levels.data());
    }
}
BENCHMARK(BM_LevelAssetFromPages);

void BM_NlohmannParseOfTheSameFiles(benchmark::State& state) {
    const Files& files = ShippedFiles();
    for (auto _ : state) {
        auto up = nlohmann::json::parse(files.up);
        auto down = nlohmann::json::parse(files.down);
        benchmark::DoNotOptimize(up);
        benchmark::DoNotOptimize(down);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(files.up.size() + files.down.size()));
}
BENCHMARK(BM_NlohmannParseOfTheSameFiles);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> times;
};

} // namespace

// With --benchmark_repetitions=N (and --benchmark_enable_random_interleaving=true) the k-th runs
// of the two benchmarks make a pair; the ratio of their CPU times (steadier than wall time on a
// shared machine) is printed as min / median / max over the pairs.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& t = reporter.times;
    auto ratio = [&](const char* a, const char* b) {
        if (!t.count(a) || !t.count(b)) return;
        const auto& x = t.at(a);
        const auto& y = t.at(b);
        std::vector<double> r;
        for (std::size_t k = 0; k < x.size() && k < y.size(); k++)
            if (y[k] > 0) r.push_back(x[k] / y[k]);
        if (r.empty()) return;
        std::sort(r.begin(), r.end());
        std::printf("ratio %s / %s = %.2f / %.2f / %.2f (min / median / max of %zu)\n", a, b, r.front(),
                    r[r.size() / 2], r.back(), r.size());
    };
    ratio("BM_LevelAssetFromShippedFiles", "BM_NlohmannParseOfTheSameFiles");
    ratio("BM_LevelAssetFromPages", "BM_NlohmannParseOfTheSameFiles");
    benchmark::Shutdown();
    return 0;
}
