/*
 * Sums the time spent in each kind of wait during one test and reports it when the test ends.
 * addPhaseTime, called by PhaseTimer and other timing code, adds into a per-phase tally. A gtest
 * listener clears the tallies as each test starts, and times the whole test itself. At the test's
 * end it writes one summary line to standard output and appends the same line to
 * window-run-phases.txt in the build directory.
 */
#include "RunPhases.h"

#include "EditorProcess.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Tally {
    double seconds = 0;
    int count = 0;
};

// One tally per phase, indexed by the enum's value; Phase::Count sets the size.
std::array<Tally, size_t(Phase::Count)> tallies;

class PhaseReport : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        tallies = {};
        start_ = std::chrono::steady_clock::now();
    }
    void OnTestEnd(const testing::TestInfo& test) override
    {
        const auto& t = tallies;
        // Only tests that recorded an editor start, a still or unchanged settle, or a condition
        // wait get a line, so plain unit tests print nothing.
        if (t[size_t(Phase::Settle)].count + t[size_t(Phase::SettleUnchanged)].count + t[size_t(Phase::ConditionWait)].count + t[size_t(Phase::EditorStart)].count == 0)
            return;
        const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        // snprintf cuts a longer line to fit the buffer rather than overrunning it.
        char line[768];
        std::snprintf(line, sizeof line,
                      "%s.%s: %.1f s; editor starts %d, %.1f s; settles %d, %.1f s, of them unchanged %d, %.1f s, restless %d, %.1f s; "
                      "screen prints %d, %.1f s; "
                      "shots %d, %.1f s; condition waits %d, %.1f s; load scale %.2f\n",
                      test.test_suite_name(), test.name(), total, t[size_t(Phase::EditorStart)].count,
                      t[size_t(Phase::EditorStart)].seconds, t[size_t(Phase::Settle)].count + t[size_t(Phase::SettleUnchanged)].count + t[size_t(Phase::SettleRestless)].count,
                      t[size_t(Phase::Settle)].seconds + t[size_t(Phase::SettleUnchanged)].seconds + t[size_t(Phase::SettleRestless)].seconds,
                      t[size_t(Phase::SettleUnchanged)].count, t[size_t(Phase::SettleUnchanged)].seconds,
                      t[size_t(Phase::SettleRestless)].count, t[size_t(Phase::SettleRestless)].seconds,
                      t[size_t(Phase::ScreenPrint)].count, t[size_t(Phase::ScreenPrint)].seconds, t[size_t(Phase::Shot)].count,
                      t[size_t(Phase::Shot)].seconds, t[size_t(Phase::ConditionWait)].count,
                      t[size_t(Phase::ConditionWait)].seconds, loadScale());
        std::fputs(line, stdout);
        // If the file cannot be opened, the line still reaches standard output.
        if (std::FILE* log = std::fopen((std::string(ZK3_BINARY_DIR) + "/window-run-phases.txt").c_str(), "a")) {
            std::fputs(line, log);
            std::fclose(log);
        }
    }
    std::chrono::steady_clock::time_point start_;
};

// Appending during static initialisation registers the listener before any test starts; gtest owns
// and deletes it.
const bool registered = (testing::UnitTest::GetInstance()->listeners().Append(new PhaseReport), true);

}  // namespace

void addPhaseTime(Phase phase, double seconds)
{
    tallies[size_t(phase)].seconds += seconds;
    ++tallies[size_t(phase)].count;
}
