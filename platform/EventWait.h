// Waiting for the system's next event instead of asking for it again and again.
#pragma once

namespace platform {

// Returns once the system has an event for the program, or after
// `milliseconds`; without a display it only yields the processor.
void waitForSystemEvent(int milliseconds);

} // namespace platform
