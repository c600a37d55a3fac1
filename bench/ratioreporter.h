/*
 * Collects the time of each successful run in seconds under its benchmark name, then divides the
 * requested pairs once everything has finished. ReportRuns fills the map that Finalize and seconds
 * read, so both are useful only after the runs.
 */
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Prints the usual console table, then each measured figure as a ratio to its baseline from the
// same run: pairs are given as {measured, baseline} benchmark names.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs)
        : m_pairs(std::move(pairs))
    {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // Aggregates such as means, and runs that failed, stay out of the map. Times arrive in
            // the benchmark's own unit and are stored in seconds: 250 in microseconds becomes
            // 0.00025. A later run of the same name replaces the earlier one.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.benchmark_name()] =
                    run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMillisecond   ? 1e-3
                                                 : run.time_unit == benchmark::kMicrosecond ? 1e-6
                                                 : run.time_unit == benchmark::kNanosecond  ? 1e-9
                                                                                            : 1.0);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto &[measured, baseline] : m_pairs) {
            const auto m = m_times.find(measured);
            const auto b = m_times.find(baseline);
            // A pair is passed over when either side did not run, for instance under a name
            // filter, or when its baseline is zero.
            if (m == m_times.end() || b == m_times.end() || b->second <= 0)
                continue;
            std::printf("ratio %s / %s = %.2f (%.3f ms against %.3f ms)\n", measured.c_str(),
                        baseline.c_str(), m->second / b->second, m->second * 1e3, b->second * 1e3);
        }
    }

    // Gives -1 for a name without a recorded run, which no measured time can be confused with.
    double seconds(const std::string &name) const
    {
        const auto it = m_times.find(name);
        return it == m_times.end() ? -1 : it->second;
    }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
    std::map<std::string, double> m_times;
};
