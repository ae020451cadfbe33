/*
 * Prints one line per benchmark from the runs Google Benchmark reports, and keeps each median for
 * figures worked out later. RunAndPrint owns the reporter: ReportRuns fills its maps while the
 * benchmarks run, and the `derived` callback then reads them through medianMs and prints through
 * printDerived. A target travels as a user counter, set inside the benchmark and read back from
 * its median.
 */
#include "bench_figures.h"

// Std
#include <algorithm>
#include <cstdio>

namespace ortin::bench {

namespace {

constexpr const char* kTargetCounter = "target_ms";
constexpr int kNameWidth = 66;  // bytes, so a Cyrillic name shows shorter

double toMs(double time, benchmark::TimeUnit unit)
{
    // The multiplier is the number of units in a second, so 250 microseconds become 250 / 1e6 *
    // 1e3 = 0.25 ms.
    return time / benchmark::GetTimeUnitMultiplier(unit) * 1e3;
}

void printLine(const std::string& name, double medianMs, const std::string& spread, std::optional<double> targetMs)
{
    std::printf("%-*s median %9.4f ms", kNameWidth, name.c_str(), medianMs);
    if (!spread.empty())
        std::printf("  (%s)", spread.c_str());
    if (targetMs)
        std::printf("  target <= %g ms: %s", *targetMs, medianMs <= *targetMs ? "met" : "NOT met");
    std::printf("\n");
}

}  // namespace

void SetTargetMs(benchmark::State& state, double targetMs)
{
    // A plain counter is not scaled by time or iterations, so the median over repetitions that set
    // the same value is that value.
    state.counters[kTargetCounter] = targetMs;
}

bool FiguresReporter::ReportContext(const Context&)
{
    // False would keep the benchmarks from running.
    return true;
}

// Google Benchmark hands over the repetitions of a benchmark first and then, when there
// are several, their aggregates: a line is printed from the aggregates, or from the
// one repetition there is.
void FiguresReporter::ReportRuns(const std::vector<Run>& runs)
{
    const Run* median = nullptr;
    const Run* min = nullptr;
    const Run* max = nullptr;
    for (const Run& run : runs) {
        // One failed repetition drops the whole line: no median is stored, so medianMs returns
        // nothing for this name.
        if (run.error_occurred) {
            std::printf("%s: failed: %s\n", run.run_name.function_name.c_str(), run.error_message.c_str());
            failed_ = true;
            return;
        }
        if (run.run_type == Run::RT_Iteration) {
            // Kept in a member because the aggregates arrive in a later call, which has no
            // iteration runs to read it from.
            iterations_[run.run_name.function_name] = static_cast<long long>(run.iterations);
            if (run.repetitions <= 1)
                median = &run;
        } else if (run.aggregate_name == "median") {
            median = &run;
        } else if (run.aggregate_name == "min") {
            min = &run;
        } else if (run.aggregate_name == "max") {
            max = &run;
        }
    }
    // With several repetitions the first call ends here, having only noted the iterations.
    if (median == nullptr)
        return;
    const std::string& name = median->run_name.function_name;
    const double ms = toMs(median->GetAdjustedRealTime(), median->time_unit);
    medians_[name] = ms;

    std::string spread;
    char text[96];
    if (min != nullptr && max != nullptr) {
        std::snprintf(text, sizeof text, "min %.4f, max %.4f, ", toMs(min->GetAdjustedRealTime(), min->time_unit),
                      toMs(max->GetAdjustedRealTime(), max->time_unit));
        spread = text;
    }
    const long long repetitions = std::max<long long>(median->repetitions, 1);
    const long long iterations = iterations_[name];
    // Three repetitions of one iteration print "3 runs", three of 2000 print "3 x 2000 runs".
    if (iterations > 1)
        std::snprintf(text, sizeof text, "%lld x %lld runs", repetitions, iterations);
    else
        std::snprintf(text, sizeof text, "%lld runs", repetitions);
    spread += text;

    std::optional<double> target;
    if (const auto counter = median->counters.find(kTargetCounter); counter != median->counters.end())
        target = counter->second.value;
    printLine(name, ms, spread, target);
}

std::optional<double> FiguresReporter::medianMs(const std::string& name) const
{
    const auto found = medians_.find(name);
    if (found == medians_.end())
        return std::nullopt;
    return found->second;
}

void FiguresReporter::printDerived(const std::string& name, double medianMs, std::optional<double> targetMs) const
{
    printLine(name, medianMs, "", targetMs);
}

int RunAndPrint(void (*derived)(const FiguresReporter&))
{
    FiguresReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Called once all benchmarks are done, so every median there will be is already stored.
    if (derived != nullptr)
        derived(reporter);
    benchmark::Shutdown();
    std::fflush(stdout);
    return reporter.failed() ? 1 : 0;
}

}  // namespace ortin::bench
