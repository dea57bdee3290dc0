#pragma once
// Running a benchmark program so that a failed benchmark fails the run: every benchmark that
// reports an error ("ERROR OCCURRED" in the console) makes the program exit with 1, which fails
// its smoke test. The one error that does not count is a PostgreSQL benchmark run without a
// server named in the environment (QUENDRAL_PG_*): it is listed as skipped instead, unless
// QUENDRAL_REQUIRE_SERVICES=1 asks for every service, as the suite's own run does.
#include <benchmark/benchmark.h>
#include <QString>
#include <cstdio>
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

// The display reporter of the command line, with the runs that failed counted and the runs
// skipped for want of a server shown as skipped.
class CountingReporter : public benchmark::BenchmarkReporter {
public:
    CountingReporter()
        : inner_(benchmark::CreateDefaultDisplayReporter())
        , servicesRequired_(qEnvironmentVariable("QUENDRAL_REQUIRE_SERVICES") == QLatin1String("1"))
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
            shown.push_back(run);
        }
        if (!shown.empty())
            inner_->ReportRuns(shown);
    }

    void Finalize() override { inner_->Finalize(); }

    const std::vector<std::string> &failed() const { return failed_; }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> inner_;
    bool servicesRequired_;
    std::vector<std::string> failed_;
};

// Runs the benchmarks the command line selects; the process's exit code: 1 when one failed.
inline int runBenchmarks()
{
    CountingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const std::string &failure : reporter.failed())
        std::fprintf(stderr, "benchmark failed: %s\n", failure.c_str());
    return reporter.failed().empty() ? 0 : 1;
}

} // namespace benchsuite
