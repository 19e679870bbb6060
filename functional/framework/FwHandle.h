// Waitable kernel-object wrappers over the standard library: mutexes
// (recursive, like the system mutexes the program was written for), events
// and threads.
#pragma once

#include "functional/framework/TrackedHeap.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

class FwWaitable : public TrackedObject {
public:
    virtual ~FwWaitable() = default;
    virtual bool wait() = 0;
    virtual bool wait(uint32_t milliseconds) = 0;
};

// Owns one kernel object (or none); a wait on a wrapper without one answers false at once.
class FwHandle : public FwWaitable {
public:
    ~FwHandle() override;
    bool wait() override;
    bool wait(uint32_t milliseconds) override;
    bool hasHandle() const { return handle_ != nullptr; }

    struct Object {
        virtual ~Object() = default;
        // No time-out when `timeout` is empty; true when the object was signalled or acquired.
        virtual bool wait(std::optional<std::chrono::milliseconds> timeout) = 0;
    };

protected:
    std::shared_ptr<Object> handle_;
};

// A manual-reset event, created unsignalled.
class FwEvent : public FwHandle {
public:
    FwEvent();
    void set();
    void reset();
};

// Recursive: the owning thread may wait again and must release as often.
class FwMutex : public FwHandle {
public:
    explicit FwMutex(bool createHandle = true);
    // False when the calling thread does not own the mutex.
    bool release();
};

// Holds the mutex for its scope, released also when an exception leaves it.
class FwMutexLock {
public:
    explicit FwMutexLock(FwMutex* mutex);
    ~FwMutexLock();
    FwMutexLock(const FwMutexLock&) = delete;
    FwMutexLock& operator=(const FwMutexLock&) = delete;

private:
    FwMutex* mutex_;
    bool held_;
};

class FwRunnable {
public:
    virtual void run() = 0;

protected:
    ~FwRunnable() = default;
};

// A thread running run(); waiting on it waits for run() to return. The
// object may delete itself at the end of run().
class FwThread : public FwHandle, public FwRunnable {
public:
    FwThread() = default;
    // From another thread: waits for run() to return (the thread is never
    // killed, so it cannot die holding a lock). From its own thread: lets it end.
    ~FwThread() override;
    void start();
    void run() override {}
    static int threadRoutine(FwThread* thread);

private:
    struct ThreadObject;
};
