// Where a window run's time goes: each kind of wait adds its time here, and
// at the end of every test that waited a line sums it up (on standard output
// and appended to <build>/window-run-phases.txt).
#pragma once

#include <chrono>

// A settle that saw no change, or one that never held still, is told apart
// from one that ended on a still screen: those two wait out their bounds.
enum class Phase { EditorStart, Settle, SettleUnchanged, SettleRestless, ScreenPrint, Shot, ConditionWait, Count };

// Adds `seconds` to the phase's time and one to its count.
void addPhaseTime(Phase phase, double seconds);

// Times a scope into a phase.
class PhaseTimer {
public:
    explicit PhaseTimer(Phase phase) : phase_(phase) {}
    ~PhaseTimer()
    {
        addPhaseTime(phase_, std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
    }
    void become(Phase phase) { phase_ = phase; }
    PhaseTimer(const PhaseTimer&) = delete;
    PhaseTimer& operator=(const PhaseTimer&) = delete;

private:
    Phase phase_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
