#pragma once
// What the benchmark programs share: Google Benchmark does the timing and the
// repetitions, and this reporter prints one line of figures per benchmark, the median
// of its repetitions first, with the target the benchmark is held against.

// Google Benchmark
#include <benchmark/benchmark.h>

// Std
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ortin::bench {

// A benchmark registered under `name` (the text its line starts with), reported in
// milliseconds by the median, minimum and maximum of its repetitions. The caller
// sets how many repetitions, and the iterations or the time of each.
template <typename Work>
benchmark::internal::Benchmark* AddBenchmark(const std::string& name, Work&& work)
{
    return benchmark::RegisterBenchmark(name.c_str(), std::forward<Work>(work))
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

// The target a benchmark's median is held against, in milliseconds.
void SetTargetMs(benchmark::State& state, double targetMs);

// Prints, for each benchmark, "<name>  median <ms> ms  (min, max, runs)" and, when it
// has a target, "target <= <ms> ms: met" or "NOT met"; a benchmark that failed prints
// its error. A single repetition prints its one time as the median.
class FiguresReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;

    // The median of the benchmark `name` in milliseconds, once it has run without error.
    std::optional<double> medianMs(const std::string& name) const;
    // Whether a benchmark reported an error.
    bool failed() const { return failed_; }

    // A line of a figure worked out from others, in the same columns.
    void printDerived(const std::string& name, double medianMs, std::optional<double> targetMs) const;

private:
    std::map<std::string, double> medians_;
    std::map<std::string, long long> iterations_;  // of each repetition
    bool failed_ = false;
};

// Runs every registered benchmark (as chosen by --benchmark_filter) with the figures
// reporter; `derived` then prints figures worked out from the medians. Returns the
// exit status: 0, or 1 when a benchmark failed.
int RunAndPrint(void (*derived)(const FiguresReporter&) = nullptr);

}  // namespace ortin::bench
