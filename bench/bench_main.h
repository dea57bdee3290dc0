#pragma once
// The start and end that every benchmark program shares: the application object (with widgets
// unless told otherwise, offscreen when no platform is named), the suite's procedures and the
// Brazilian regional settings when the program's benchmarks need them, Google Benchmark's flags
// taken from the command line, and the run whose exit code fails a failed benchmark (bench_run.h).
//
//     int main(int argc, char **argv)
//     {
//         benchsuite::BenchMain bench(argc, argv, {.suiteProcedures = true});
//         ... benchmarks registered ...
//         const int exitCode = bench.run();
//         ... connections closed, schemas dropped ...
//         return exitCode;
//     }
#include "bench_run.h"
#include "platform/text/regional.h"
#include "suite/suite_procedures.h"

#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace benchsuite {

class BenchMain {
public:
    struct Options {
        bool widgets = true;          // QApplication; otherwise QCoreApplication
        bool offscreen = true;        // with widgets: the offscreen platform unless one is named
        bool suiteProcedures = false; // registerSuiteProcedures() before the application
        bool brazilian = false;       // the Brazilian regional settings
    };

    BenchMain(int &argc, char **argv, const Options &options) : mArgc(argc), mArgv(argv)
    {
        if (options.widgets && options.offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (options.suiteProcedures)
            registerSuiteProcedures();
        if (options.widgets)
            mApplication = std::make_unique<QApplication>(argc, argv);
        else
            mApplication = std::make_unique<QCoreApplication>(argc, argv);
        if (options.brazilian)
            Regional::setCurrent(RegionalSettings::brazilian());
    }
    BenchMain(const BenchMain &) = delete;
    BenchMain &operator=(const BenchMain &) = delete;

    // A ratio of medians to print after the run (bench_run.h), both sides by `measure` (wall
    // milliseconds when empty).
    void ratio(const std::string &name, const std::string &numerator, const std::string &denominator,
               const std::string &measure = {})
    {
        mRatios.push_back({name, numerator, measure, denominator, measure});
    }
    // The same with each side by a measure of its own.
    void ratio(const std::string &name, const std::string &numerator, const std::string &numeratorMeasure,
               const std::string &denominator, const std::string &denominatorMeasure)
    {
        mRatios.push_back({name, numerator, numeratorMeasure, denominator, denominatorMeasure});
    }

    // Runs the benchmarks the command line selects (registered by now), then prints the ratios of
    // medians; the program's exit code: 1 when one failed.
    int run()
    {
        const bool aggregatesOnly = takeAggregatesOnly(mArgc, mArgv);
        benchmark::Initialize(&mArgc, mArgv);
        const int exitCode = runBenchmarks(mRatios, aggregatesOnly);
        benchmark::Shutdown();
        return exitCode;
    }

private:
    int &mArgc;
    char **mArgv;
    std::unique_ptr<QCoreApplication> mApplication;
    std::vector<MedianRatio> mRatios;
};

} // namespace benchsuite
