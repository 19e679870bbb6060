/*
 * Implements the waitable wrappers with standard primitives. Each wrapper holds a shared_ptr to an
 * Object whose virtual wait takes an optional time-out, and FwEvent, FwMutex and FwThread cast
 * handle_ back to their own object type. A thread's object is created only by start(). The thread
 * body keeps a reference of its own, so the object outlives an FwThread deleted inside run().
 */
#include "functional/framework/FwHandle.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Manual reset: signalled stays true after a wait, so every waiter passes until reset().
struct EventObject : FwHandle::Object {
    std::mutex lock;
    std::condition_variable changed;
    bool signalled = false;

    bool wait(std::optional<std::chrono::milliseconds> timeout) override
    {
        std::unique_lock<std::mutex> guard(lock);
        if (!timeout) {
            changed.wait(guard, [this] { return signalled; });
            return true;
        }
        return changed.wait_for(guard, *timeout, [this] { return signalled; });
    }
};

// owner and depth, guarded by ownerLock, let release() refuse a thread that does not hold the
// mutex; two waits from one thread give depth 2 and need two releases.
struct MutexObject : FwHandle::Object {
    std::recursive_timed_mutex mutex;
    std::mutex ownerLock;
    std::thread::id owner;
    unsigned depth = 0;

    bool wait(std::optional<std::chrono::milliseconds> timeout) override
    {
        if (timeout) {
            if (!mutex.try_lock_for(*timeout))
                return false;
        } else {
            mutex.lock();
        }
        std::lock_guard<std::mutex> guard(ownerLock);
        owner = std::this_thread::get_id();
        ++depth;
        return true;
    }

    bool release()
    {
        {
            std::lock_guard<std::mutex> guard(ownerLock);
            if (depth == 0 || owner != std::this_thread::get_id())
                return false;
            if (--depth == 0)
                owner = std::thread::id();
        }
        mutex.unlock();
        return true;
    }
};

} // namespace

struct FwThread::ThreadObject : FwHandle::Object {
    std::thread thread;
    std::mutex lock;
    std::condition_variable finishedChanged;
    bool finished = false;

    // Destroying a std::thread that is still joinable would call std::terminate.
    ~ThreadObject() override
    {
        if (thread.joinable())
            thread.detach();
    }

    bool wait(std::optional<std::chrono::milliseconds> timeout) override
    {
        std::unique_lock<std::mutex> guard(lock);
        if (!timeout) {
            finishedChanged.wait(guard, [this] { return finished; });
            return true;
        }
        return finishedChanged.wait_for(guard, *timeout, [this] { return finished; });
    }
};

FwHandle::~FwHandle() = default;

bool FwHandle::wait()
{
    return handle_ ? handle_->wait(std::nullopt) : false;
}

bool FwHandle::wait(uint32_t milliseconds)
{
    return handle_ ? handle_->wait(std::chrono::milliseconds(milliseconds)) : false;
}

FwEvent::FwEvent() { handle_ = std::make_shared<EventObject>(); }

void FwEvent::set()
{
    auto* event = static_cast<EventObject*>(handle_.get());
    std::lock_guard<std::mutex> guard(event->lock);
    event->signalled = true;
    event->changed.notify_all();
}

void FwEvent::reset()
{
    auto* event = static_cast<EventObject*>(handle_.get());
    std::lock_guard<std::mutex> guard(event->lock);
    event->signalled = false;
}

FwMutex::FwMutex(bool createHandle)
{
    if (createHandle)
        handle_ = std::make_shared<MutexObject>();
}

bool FwMutex::release()
{
    return handle_ ? static_cast<MutexObject*>(handle_.get())->release() : false;
}

// held_ is false when mutex is null or has no handle, so the destructor releases only what this
// lock actually acquired.
FwMutexLock::FwMutexLock(FwMutex* mutex) : mutex_(mutex), held_(mutex && mutex->wait()) {}

FwMutexLock::~FwMutexLock()
{
    if (held_)
        mutex_->release();
}

FwThread::~FwThread()
{
    if (!handle_)
        return;
    auto* object = static_cast<ThreadObject*>(handle_.get());
    // Joining the calling thread would throw, so a thread that deletes its own FwThread detaches
    // instead.
    if (object->thread.get_id() == std::this_thread::get_id())
        object->thread.detach();
    else if (object->thread.joinable())
        object->thread.join();
}

void FwThread::start()
{
    // A second start() is ignored.
    if (handle_)
        return;
    auto object = std::make_shared<ThreadObject>();
    handle_ = object;
    // The routine keeps its own reference: the object may delete itself in run().
    // It waits until the std::thread member is assigned before running.
    std::lock_guard<std::mutex> assigning(object->lock);
    // The lock taken above is held until start() returns, so the body's empty lock scope blocks
    // until object->thread has been assigned.
    object->thread = std::thread([this, object] {
        { std::lock_guard<std::mutex> assigned(object->lock); }
        threadRoutine(this);
        std::lock_guard<std::mutex> guard(object->lock);
        object->finished = true;
        object->finishedChanged.notify_all();
    });
}

int FwThread::threadRoutine(FwThread* thread)
{
    thread->run();
    return 0;
}
