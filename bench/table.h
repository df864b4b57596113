// Rows of the benchmark table that scripts/bench prints: a figure, the
// reference it is held against (measured in the same run), their ratio, the
// goal for that ratio and whether it is met, or "missing" where a figure was
// not measured. Every row starts with "| " so that the script can pick the rows
// out of the benchmarks' own output.
//
// Given --rows, a benchmark program measures nothing and prints instead the
// figure of each row it prints when it measures, one a line: the script takes
// from there the rows the table must hold.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Whether the program only lists its rows (--rows).
inline bool &ListingRows()
{
    static bool listing = false;
    return listing;
}

// Whether --rows is on the command line, which is taken off it for whatever
// reads the command line next.
inline bool ListRows(int &argc, char **argv)
{
    int kept = 1;
    for (int at = 1; at < argc; ++at) {
        if (std::strcmp(argv[at], "--rows") == 0)
            ListingRows() = true;
        else
            argv[kept++] = argv[at];
    }
    argc = kept;
    argv[argc] = nullptr;
    return ListingRows();
}

// Set once a row could not be measured; the benchmark then ends with a
// failure (see ExitCode).
inline bool &AnyMissing()
{
    static bool missing = false;
    return missing;
}

// A figure that was never measured: the benchmark was not run (filtered out,
// renamed) or its program failed.
inline bool Measured(double figure) { return std::isfinite(figure) && figure > 0; }

// A row of the table. A figure or reference that was not measured makes the
// row say "missing" instead of a ratio, and the program fail. A goal of NaN
// marks a row shown for context, with no goal.
inline void PrintRow(const std::string &figure, double value, double reference, const char *unit, double goal)
{
    if (ListingRows()) {
        std::printf("%s\n", figure.c_str());
        std::fflush(stdout);
        return;
    }
    if (!Measured(value) || !Measured(reference)) {
        AnyMissing() = true;
        const auto shown = [unit](double v) {
            char text[32];
            std::snprintf(text, sizeof text, "%10.4g %-3s", v, unit);
            return Measured(v) ? std::string(text) : std::string("missing");
        };
        std::printf("| %-46s | %14s | %14s | %5s | %7s | %-3s |\n", figure.c_str(), shown(value).c_str(),
                    shown(reference).c_str(), "-", "-", "NO");
        std::fflush(stdout);
        return;
    }
    const double ratio = value / reference;
    if (std::isnan(goal)) {
        std::printf("| %-46s | %10.4g %-3s | %10.4g %-3s | %5.2f | %7s | %-3s |\n", figure.c_str(), value, unit,
                    reference, unit, ratio, "-", "-");
    } else {
        std::printf("| %-46s | %10.4g %-3s | %10.4g %-3s | %5.2f | <= %.2f | %-3s |\n", figure.c_str(), value, unit,
                    reference, unit, ratio, goal, ratio <= goal ? "yes" : "NO");
    }
    std::fflush(stdout);
}

// What main returns: a failure when any row went unmeasured.
inline int ExitCode() { return AnyMissing() ? 1 : 0; }

// Console output as usual, and one statistic of each benchmark's repetitions
// ("median" by default) kept for the table. Times are in nanoseconds per
// iteration: CPU time, or the manually measured time for benchmarks that time
// themselves.
class Collector : public benchmark::ConsoleReporter
{
public:
    // Plain text: the output goes to a log as often as to a terminal.
    explicit Collector(std::string statistic = "median") : ConsoleReporter(OO_Tabular), statistic(std::move(statistic))
    {}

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

    // Nanoseconds per iteration of the benchmark of that name; NaN when it
    // did not run.
    double Ns(const std::string &name) const
    {
        const auto found = figures.find(name);
        return found == figures.end() ? std::nan("") : found->second;
    }

private:
    std::string statistic;
    std::map<std::string, double> figures;
};

// Runs the benchmarks selected on the command line, with repetitions by
// default so that every figure is a statistic of several runs; any flag
// given overrides these.
inline void RunRepeated(int argc, char **argv, Collector &collector, int repetitions = 9, bool interleave = true,
                        double minSeconds = 0.5)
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
inline double Fastest(const std::vector<double> &values) { return *std::min_element(values.begin(), values.end()); }

} // namespace bench
