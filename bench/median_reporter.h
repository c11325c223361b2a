#pragma once
// Keeps the median real time of each benchmark so that a benchmark can
// print its ratios after the table; the median of several repetitions
// stands up to a busy machine.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                milliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // By the benchmark's function name.
    std::map<std::string, double> milliseconds;
};
