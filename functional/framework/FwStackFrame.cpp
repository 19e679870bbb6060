/*
 * Each thread's innermost frame sits in a thread_local pointer; each frame links to the one it
 * covered and restores it when destroyed, so frames must close innermost first.
 */
#include "functional/framework/FwStackFrame.h"

#include "platform/MessageBox.h"

#include <cstdlib>

namespace {
thread_local FwStackFrame* topFrame = nullptr;
}

FwStackFrame::FwStackFrame(const char* name) : previous_(topFrame), name_(name) { topFrame = this; }

FwStackFrame::~FwStackFrame()
{
    if (topFrame != this) {
        platform::showMessageBox(nullptr, "Stack frames inconsistent!", "Critical Error");
        std::_Exit(1);
    }
    topFrame = previous_;
}

const FwStackFrame* FwStackFrame::top() { return topFrame; }
