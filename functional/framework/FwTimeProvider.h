// Time sources answering the current time in seconds: the tick counter, the
// performance counter, and the game clock that runs at an adjustable speed
// over another source.
#pragma once

#include "functional/framework/TrackedHeap.h"

#include <cstdint>

class FwTimeProvider : public TrackedObject {
public:
    virtual double getTime() = 0;

protected:
    ~FwTimeProvider() = default;  // never deleted through the interface
};

class FwConstantTimeProvider final : public FwTimeProvider {
public:
    double getTime() override;
    // Milliseconds times the single-precision 0.001 the clock has always used.
    static double fromTicks(uint32_t ticks) { return double(ticks) * double(0.001f); }
};

class FwPerformanceTimeProvider : public FwTimeProvider {
public:
    FwPerformanceTimeProvider();
    double getTime() override;

private:
    double scale_;
};

// Game time = (source time - baseTime) * speed + offset. A speed change
// re-bases, so the game time does not jump; pauses are counted, and the last
// resume goes on at the speed in force before the first pause.
class FwSpeedableTimeProvider final : public FwTimeProvider {
public:
    FwSpeedableTimeProvider(double speed, FwTimeProvider* source, double baseTime, double offset)
        : speed(speed), source(source), baseTime(baseTime), offset(offset)
    {
    }
    double getTime() override;
    void setSpeed(double newSpeed);
    // Counts on from t at the present speed.
    void setTime(double t)
    {
        offset = t;
        baseTime = source->getTime();
    }
    // One more (true) or one less (false) pause request; answers whether paused.
    bool setPause(bool pause);
    bool isPaused() const { return pauseCount_ > 0; }

    // Read and set directly by the game session and the editor state.
    double speed;
    FwTimeProvider* source;  // not owned
    double baseTime;
    double offset;

private:
    int pauseCount_ = 0;
    double savedSpeed_ = 0.0;
};

// The process-wide sources, made before the program entry runs.
extern FwConstantTimeProvider constantTimeProvider;
extern FwPerformanceTimeProvider performanceTimeProvider;
