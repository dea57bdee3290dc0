#pragma once
// Running a benchmark program so that a failed benchmark fails the run: every benchmark that
// reports an error ("ERROR OCCURRED" in the console) makes the program exit with 1, which fails
// its smoke test. The one error that does not count is a PostgreSQL benchmark run without a
// server named in the environment (QUENDRAL_PG_*): it is listed as skipped instead, unless
// QUENDRAL_REQUIRE_SERVICES=1 asks for every service, as the suite's own run does.
#include <benchmark/benchmark.h>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace benchsuite {

inline constexpr const char *kNoServer = "no PostgreSQL server named in the environment (QUENDRAL_PG_*)";

// Skips a PostgreSQL benchmark when no server is named; true when it was skipped.
inline bool skipWithoutServer(benchmark::State &state)
{
    if (!qEnvironmentVariableIsEmpty("QUENDRAL_PG_HOST"))
        return false;
    state.SkipWithError(kNoServer);
    return true;
}

// Skips a benchmark whose database is not available: for want of a server when it runs on
// PostgreSQL and none is named, otherwise as a failure with `message`.
inline void skipUnavailable(benchmark::State &state, bool postgres, const char *message)
{
    if (!postgres || !skipWithoutServer(state))
        state.SkipWithError(message);
}

// A ratio the program prints after its benchmarks have run: the median of one benchmark's
// repetitions divided by the median of another's, never one repetition by another benchmark's
// last. A measure is empty for the wall time a repetition reports (its time an iteration), or
// the name of a counter the benchmark reports.
struct MedianRatio {
    std::string name;
    std::string numerator; // a benchmark's name as registered, without Google Benchmark's suffixes
    std::string numeratorMeasure;
    std::string denominator;
    std::string denominatorMeasure;
};

// The one-minute load average now (/proc/loadavg), -1 when it cannot be read.
inline double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const double value = QString::fromLatin1(file.readLine()).section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    return ok ? value : -1;
}

// The display reporter of the command line, with the runs that failed counted and the runs
// skipped for want of a server shown as skipped. It keeps each benchmark's repetitions (wall
// milliseconds an iteration, and every counter) for the ratios of medians.
class CountingReporter : public benchmark::BenchmarkReporter {
public:
    // `aggregatesOnly`: the console shows only the repetitions' aggregates, as the command line's
    // --benchmark_report_aggregates_only or --benchmark_display_aggregates_only asks; those flags
    // are taken off the command line (see takeAggregatesOnly) so that the reporter still sees
    // every repetition.
    explicit CountingReporter(bool aggregatesOnly = false)
        : inner_(benchmark::CreateDefaultDisplayReporter())
        , servicesRequired_(qEnvironmentVariable("QUENDRAL_REQUIRE_SERVICES") == QLatin1String("1"))
        , aggregatesOnly_(aggregatesOnly)
    {
    }

    bool ReportContext(const Context &context) override { return inner_->ReportContext(context); }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        std::vector<Run> shown;
        for (const Run &run : runs) {
            if (run.error_occurred && run.error_message == kNoServer && !servicesRequired_) {
                std::printf("%s skipped: %s\n", run.benchmark_name().c_str(), kNoServer);
                std::fflush(stdout);
                continue;
            }
            if (run.error_occurred)
                failed_.push_back(run.benchmark_name() + ": " + run.error_message);
            else if (run.run_type == Run::RT_Iteration)
                keep(run);
            if (aggregatesOnly_ && run.run_type == Run::RT_Iteration && !run.error_occurred && runs.size() > 1)
                continue;
            shown.push_back(run);
        }
        if (!shown.empty())
            inner_->ReportRuns(shown);
    }

    void Finalize() override { inner_->Finalize(); }

    const std::vector<std::string> &failed() const { return failed_; }

    // The repetitions of `benchmark` (its name as registered) in `measure` (empty: wall ms).
    std::vector<double> repetitions(const std::string &benchmark, const std::string &measure) const
    {
        const auto found = kept_.find(benchmark);
        if (found == kept_.end())
            return {};
        const auto values = found->second.find(measure);
        return values == found->second.end() ? std::vector<double>{} : values->second;
    }

private:
    void keep(const Run &run)
    {
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty())
            name += "/" + run.run_name.args;
        auto &measures = kept_[name];
        measures[""].push_back(run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit));
        for (const auto &[counter, value] : run.counters)
            measures[counter].push_back(value.value);
    }

    std::unique_ptr<benchmark::BenchmarkReporter> inner_;
    bool servicesRequired_;
    bool aggregatesOnly_;
    std::vector<std::string> failed_;
    std::map<std::string, std::map<std::string, std::vector<double>>> kept_;
};

inline double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Prints each ratio whose two sides ran: the ratio of the medians and the widest it could be from
// the repetitions, the two medians, how many repetitions each had and their spread (lowest and
// highest), and the load average when the run started and now.
inline void printMedianRatios(const CountingReporter &reporter, const std::vector<MedianRatio> &ratios,
                              double loadAtStart)
{
    bool header = false;
    for (const MedianRatio &ratio : ratios) {
        const std::vector<double> top = reporter.repetitions(ratio.numerator, ratio.numeratorMeasure);
        const std::vector<double> bottom = reporter.repetitions(ratio.denominator, ratio.denominatorMeasure);
        const double below = medianOf(bottom);
        if (top.empty() || bottom.empty() || below <= 0)
            continue;
        if (!header) {
            std::printf("\nRatios of medians (load average %.1f at the start, %.1f at the end)\n", loadAtStart,
                        loadAverage());
            header = true;
        }
        const auto side = [](const std::string &name, const std::string &measure, const std::vector<double> &values) {
            const auto [low, high] = std::minmax_element(values.begin(), values.end());
            std::printf("    %s %s: median %.4g (n=%zu, %.4g-%.4g)\n", name.c_str(),
                        measure.empty() ? "wall ms" : measure.c_str(), medianOf(values), values.size(), *low, *high);
        };
        // The widest the ratio could be from these repetitions: each side's lowest over the
        // other's highest, and the other way round.
        const auto [topLow, topHigh] = std::minmax_element(top.begin(), top.end());
        const auto [bottomLow, bottomHigh] = std::minmax_element(bottom.begin(), bottom.end());
        std::printf("%s = %.2fx (at the extremes %.2f-%.2fx)\n", ratio.name.c_str(), medianOf(top) / below,
                    *topLow / *bottomHigh, *topHigh / *bottomLow);
        side(ratio.numerator, ratio.numeratorMeasure, top);
        side(ratio.denominator, ratio.denominatorMeasure, bottom);
    }
    std::fflush(stdout);
}

// Takes the flags that show only the repetitions' aggregates off the command line (before
// benchmark::Initialize); true when one asked for them.
inline bool takeAggregatesOnly(int &argc, char **argv)
{
    bool taken = false;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i > 0
            && (arg == "--benchmark_report_aggregates_only=true" || arg == "--benchmark_display_aggregates_only=true"
                || arg == "--benchmark_report_aggregates_only" || arg == "--benchmark_display_aggregates_only")) {
            taken = true;
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    return taken;
}

// Runs the benchmarks the command line selects, then prints the ratios of medians; the
// process's exit code: 1 when one failed.
inline int runBenchmarks(const std::vector<MedianRatio> &ratios = {}, bool aggregatesOnly = false)
{
    const double loadAtStart = loadAverage();
    CountingReporter reporter(aggregatesOnly);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printMedianRatios(reporter, ratios, loadAtStart);
    for (const std::string &failure : reporter.failed())
        std::fprintf(stderr, "benchmark failed: %s\n", failure.c_str());
    return reporter.failed().empty() ? 0 : 1;
}

} // namespace benchsuite
