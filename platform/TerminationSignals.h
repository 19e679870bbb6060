// SIGTERM and SIGINT (a session's log-out, `timeout`, Ctrl+C) end the program
// in order: the handler only notes the signal, and the main loops read the
// note and leave as the console's quit does. The window's close button stays
// a mere request.
#pragma once

namespace platform {

// Installs the handlers for the calling process; call before the video layer
// starts, so that it keeps them. A second such signal ends the process at once.
void catchTerminationSignals();

// The signal that asked the program to end, or 0.
int terminationSignal();
inline bool terminationRequested() { return terminationSignal() != 0; }

} // namespace platform
