/*
 * Defines the process-wide sources and the game clock's arithmetic; the performance source's scale
 * is the reciprocal of the counter frequency.
 */
#include "functional/framework/FwTimeProvider.h"

#include "platform/Time.h"

FwConstantTimeProvider constantTimeProvider;
FwPerformanceTimeProvider performanceTimeProvider;

double FwConstantTimeProvider::getTime() { return fromTicks(platform::tickCount()); }

FwPerformanceTimeProvider::FwPerformanceTimeProvider() : scale_(1.0 / double(platform::performanceFrequency())) {}

double FwPerformanceTimeProvider::getTime() { return double(platform::performanceCounter()) * scale_; }

double FwSpeedableTimeProvider::getTime() { return (source->getTime() - baseTime) * speed + offset; }

void FwSpeedableTimeProvider::setSpeed(double newSpeed)
{
    double now = source->getTime();
    // Folds the elapsed time into offset: at speed 2, baseTime 10 and source time 13, offset
    // becomes 6, and getTime still answers 6 right after the change.
    offset = (now - baseTime) * speed + offset;
    speed = newSpeed;
    baseTime = now;
}

bool FwSpeedableTimeProvider::setPause(bool pause)
{
    if (pause) {
        // Only the first pause saves the speed; a resume at count 0 is ignored.
        if (pauseCount_ == 0) {
            savedSpeed_ = speed;
            setSpeed(0.0);
        }
        ++pauseCount_;
    } else if (pauseCount_ > 0) {
        if (--pauseCount_ == 0)
            setSpeed(savedSpeed_);
    }
    return pauseCount_ > 0;
}
