#pragma once

// Prints, after the usual table, how long each of our benchmarks took against its baseline run in
// the same program: "name ours X, baseline Y: Rx". Every figure is the median over the
// repetitions (--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true gives five
// runs of each, interleaved with the others so that a busy spell of the machine spreads over all
// of them), so one slow repetition moves no ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace pathbench {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // The figure of a run is the named counter (the time per solve, say), or without one the CPU
    // time per iteration in the benchmark's unit.
    explicit RatioReporter(std::string counter = std::string()) : counter(std::move(counter)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const auto named = run.counters.find(counter);
            samples[run.run_name.function_name].push_back(
                named != run.counters.end() ? named->second.value : run.GetAdjustedCPUTime());
        }
    }

    // The medians of two benchmarks and their ratio; false when either has no figures.
    bool Ratio(const std::string& ours, const std::string& baseline, double& ourMedian,
               double& baselineMedian, std::size_t& repetitions) const {
        const auto mine = samples.find(ours), theirs = samples.find(baseline);
        if (mine == samples.end() || theirs == samples.end())
            return false;
        ourMedian = Median(mine->second);
        baselineMedian = Median(theirs->second);
        repetitions = std::min(mine->second.size(), theirs->second.size());
        return baselineMedian > 0.0;
    }

  private:
    static double Median(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const std::size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
    }

    std::string counter;
    std::map<std::string, std::vector<double>> samples;
};

} // namespace pathbench
