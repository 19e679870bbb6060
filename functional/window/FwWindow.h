// The program's one top-level window: turns the platform window's events
// into GameEvents under its own event-source identity and queues them on
// theGame.
#pragma once

#include "functional/framework/Game.h"
#include "functional/framework/TrackedHeap.h"

#include <cstdint>
#include <memory>

namespace platform {
class Window;
struct WindowEvent;
}

struct FwRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

class FwWindow : public TrackedObject {
public:
    // Copies the title; no system window exists until show().
    explicit FwWindow(const char* title);
    virtual ~FwWindow();
    FwWindow(const FwWindow&) = delete;
    FwWindow& operator=(const FwWindow&) = delete;

    void show();
    void create();
    platform::Window* getHandle() const { return handle_.get(); }
    uint32_t getEventSource() const { return eventSource_; }
    const char* getTitle() const { return title_; }
    bool isCloseRequested() const { return closeRequested_; }
    void getClientRect(FwRect& out) const;
    // The client area in screen coordinates; all zero without a system window.
    void getScreenRect(FwRect& out) const;

    // The message table: the event (type, value) a platform event becomes;
    // false when it becomes none.
    static bool translate(const platform::WindowEvent& event, GameEvent& out);
    // Handles one platform event: side effects, then the event on theGame.
    void windowProc(const platform::WindowEvent& event);
    // Runs every waiting platform event through windowProc.
    void dispatchMessages();

private:
    uint32_t eventSource_;
    bool closeRequested_ = false;
    std::unique_ptr<platform::Window> handle_;
    char* title_;
};
