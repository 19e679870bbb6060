// A per-thread stack of named frames that the game-state operations open as
// scoped objects; closing a frame that is not the top ends the process.
#pragma once

class FwStackFrame {
public:
    explicit FwStackFrame(const char* name);
    ~FwStackFrame();
    FwStackFrame(const FwStackFrame&) = delete;
    FwStackFrame& operator=(const FwStackFrame&) = delete;

    const char* name() const { return name_; }
    // The calling thread's innermost frame, or null.
    static const FwStackFrame* top();

private:
    FwStackFrame* previous_;
    const char* name_;
};
