#include "platform/TerminationSignals.h"

#include <SDL.h>

#include <csignal>
#include <cstring>
#include <initializer_list>

namespace platform {

namespace {

volatile std::sig_atomic_t noted = 0;

void noteSignal(int signal) { noted = signal; }

} // namespace

void catchTerminationSignals()
{
    // The video layer would otherwise turn these into a quit event, which
    // the program takes as the close button's request.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : {SIGTERM, SIGINT}) {
        // Ignored by whoever started us (a shell's background job): stays so.
        struct sigaction inherited;
        if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

int terminationSignal() { return noted; }

} // namespace platform
