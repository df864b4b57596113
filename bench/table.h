// Rows of the benchmark table that scripts/bench prints: a figure, the
// reference it is held against (measured in the same run), their ratio, the
// goal for that ratio and whether it is met. Every row starts with "| " so that
// the script can pick the rows out of the benchmarks' own output.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace bench {

inline void PrintRow(const std::string &figure, double value, double reference, const char *unit, double goal)
{
    const double ratio = value / reference;
    std::printf("| %-46s | %10.4g %-3s | %10.4g %-3s | %5.2f | <= %.2f | %-3s |\n", figure.c_str(), value, unit,
                reference, unit, ratio, goal, ratio <= goal ? "yes" : "NO");
    std::fflush(stdout);
}

// Console output as usual, and one statistic of each benchmark's repetitions
// ("median" by default) kept for the table. Times are in nanoseconds per
// iteration: CPU time, or the manually measured time for benchmarks that time
// themselves.
class Collector : public benchmark::ConsoleReporter
{
public:
    // Plain text: the output goes to a log as often as to a terminal.
    explicit Collector(std::string statistic = "median")
        : ConsoleReporter(OO_Tabular), statistic(std::move(statistic))
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.aggregate_name == statistic) {
                // Every benchmark here reports in nanoseconds, the default
                // unit; those that time themselves carry it in their name.
                const std::string name = run.run_name.str();
                const bool manual = name.ends_with("/manual_time");
                figures[name] = manual ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Nanoseconds per iteration of the benchmark of that name.
    double Ns(const std::string &name) const
    {
        const auto found = figures.find(name);
        return found == figures.end() ? 0.0 : found->second;
    }

private:
    std::string statistic;
    std::map<std::string, double> figures;
};

// Runs the benchmarks selected on the command line, with repetitions by
// default so that every figure is a statistic of several runs; any flag
// given overrides these.
inline void RunRepeated(int argc, char **argv, Collector &collector, int repetitions = 9,
                           bool interleave = true, double minSeconds = 0.5)
{
    std::vector<char *> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    // Interleaving spreads the machine's slow moments over all benchmarks
    // instead of letting one of them absorb them.
    std::string interleaving = "--benchmark_enable_random_interleaving=" + std::string(interleave ? "true" : "false");
    std::string minTime = "--benchmark_min_time=" + std::to_string(minSeconds);
    args.insert(args.begin() + 1, {reps.data(), aggregates.data(), interleaving.data(), minTime.data()});
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
}

// The fastest repetition: interference on a shared machine only ever adds
// time, so for short CPU-bound loops the minimum is the steadiest figure.
inline double Fastest(const std::vector<double> &values)
{
    return *std::min_element(values.begin(), values.end());
}

} // namespace bench
