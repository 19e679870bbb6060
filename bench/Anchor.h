// A figure and its anchor timed in turns within the same iterations, so that
// their ratio holds on a loaded machine where absolute times vary from run to
// run. Thread CPU time is used: waiting for a core counts for neither.
#pragma once

#include <benchmark/benchmark.h>

#include <ctime>

class AnchoredTimes {
public:
    // The work the benchmark is about; the iteration's timing stays on.
    template <typename Work> void work(Work&& run)
    {
        const double start = now();
        run();
        workSeconds += now() - start;
    }
    // The anchor, with the benchmark's own timing paused around it.
    template <typename Work> void anchor(benchmark::State& state, Work&& run)
    {
        state.PauseTiming();
        const double start = now();
        run();
        anchorSeconds += now() - start;
        state.ResumeTiming();
    }
    // Counters `ratio` (work / anchor) and `anchor_ms` (per iteration).
    void report(benchmark::State& state) const
    {
        if (anchorSeconds <= 0 || state.iterations() == 0)
            return;
        state.counters["ratio"] = workSeconds / anchorSeconds;
        state.counters["anchor_ms"] = 1000.0 * anchorSeconds / double(state.iterations());
    }

private:
    static double now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
    }
    double workSeconds = 0;
    double anchorSeconds = 0;
};
