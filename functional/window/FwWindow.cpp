/*
 * Owns the platform window and turns its events into GameEvents posted to theGame under this
 * window's own source number. The platform window is made lazily by create or show; until then the
 * rectangles read as zero and dispatchMessages does nothing. Each dispatch drains the platform
 * queue, and windowProc records close requests, switches the system cursor, posts the event and
 * may recentre the mouse.
 */
#include "functional/window/FwWindow.h"

#include "functional/framework/Trace.h"
#include "platform/Window.h"

#include <atomic>
#include <cstring>

namespace {

// Each FwWindow takes the next number, starting at 1, so windows built on different threads still
// get distinct sources.
std::atomic<uint32_t> nextEventSource{1};

// The display device gives the window its real size when it sets the mode.
constexpr int initialWidth = 800;
constexpr int initialHeight = 600;

// x goes in the low 16 bits and y in the high: (3, 2) gives 0x00020003, and a negative x keeps
// only its low 16 bits.
int32_t packPoint(int32_t x, int32_t y) { return int32_t((uint32_t(x) & 0xFFFF) | (uint32_t(y) << 16)); }

} // namespace

FwWindow::FwWindow(const char* title) : eventSource_(nextEventSource++)
{
    // A null title is kept as an empty string.
    if (!title)
        title = "";
    // The length includes the terminator, so memcpy copies it too.
    size_t length = std::strlen(title) + 1;
    title_ = static_cast<char*>(trackedAllocate(length, "FwWindow::FwWindow", __FILE__, __LINE__));
    std::memcpy(title_, title, length);
}

FwWindow::~FwWindow()
{
    _deallocate(title_);
}

void FwWindow::create()
{
    // Repeated calls keep the first window.
    if (handle_)
        return;
    // The real title is set by show, not here.
    handle_ = std::make_unique<platform::Window>("Dummy", initialWidth, initialHeight, false, platform::isHeadless());
}

void FwWindow::show()
{
    create();
    handle_->setTitle(title_);
    handle_->show();
    // Showing again clears any earlier close request.
    closeRequested_ = false;
}

void FwWindow::getClientRect(FwRect& out) const
{
    out = FwRect{0, 0, 0, 0};
    if (handle_) {
        out.width = handle_->width();
        out.height = handle_->height();
    }
}

void FwWindow::getScreenRect(FwRect& out) const
{
    out = FwRect{0, 0, 0, 0};
    if (handle_) {
        platform::ScreenRect rect = handle_->screenRect();
        out = FwRect{rect.x, rect.y, rect.width, rect.height};
    }
}

bool FwWindow::translate(const platform::WindowEvent& event, GameEvent& out)
{
    using platform::WindowEventType;
    // The value is reset so that events setting only a type post 0.
    out.value = 0;
    switch (event.type) {
    case WindowEventType::Created:
        out.type = 16;
        return true;
    case WindowEventType::Activated:
        out.type = 33;
        out.value = 1;
        return true;
    case WindowEventType::Deactivated:
        out.type = 33;
        return true;
    case WindowEventType::Paint:
        out.type = 64;
        return true;
    case WindowEventType::MovedOrResized:
        out.type = 32;
        return true;
    case WindowEventType::CloseRequested:
        out.type = 17;
        return true;
    case WindowEventType::KeyDown:
    case WindowEventType::KeyUp:
        // A key code of 0 posts nothing.
        if (event.keyCode == 0)
            return false;
        out.type = event.type == WindowEventType::KeyDown ? 1 : 2;
        out.value = event.keyCode;
        return true;
    case WindowEventType::Character:
        out.type = 6;
        out.value = int32_t(event.character);
        return true;
    case WindowEventType::MouseMove:
        out.type = 3;
        out.value = packPoint(event.x, event.y);
        return true;
    case WindowEventType::ButtonDown:
    case WindowEventType::ButtonUp:
        if (event.keyCode == 0)
            return false;
        // Buttons share the key-down and key-up types and differ only by their code.
        out.type = event.type == WindowEventType::ButtonDown ? 1 : 2;
        out.value = event.keyCode;
        return true;
    case WindowEventType::Wheel:
        out.type = 5;
        // The delta is cut to 16 bits and sign-extended.
        out.value = int16_t(event.wheelDelta);
        return true;
    }
    return false;
}

void FwWindow::windowProc(const platform::WindowEvent& event)
{
    GameEvent posted{eventSource_, 0, 0};
    if (!translate(event, posted))
        return;
    // Set even when theGame is null, so the request is still seen through isCloseRequested.
    if (event.type == platform::WindowEventType::CloseRequested)
        closeRequested_ = true;
    // The drawn cursor replaces the system one while the program is active.
    if (event.type == platform::WindowEventType::MouseMove && handle_ && theGame)
        handle_->showCursor(theGame->isInactive());
    if (theGame)
        theGame->postEvent(eventSource_, posted.type, posted.value);
    // Recentring runs after the event is posted, and only while the program is active and a hook
    // is set.
    if (event.type == platform::WindowEventType::MovedOrResized && theGame && !theGame->isInactive() &&
        gameDisplayHooks().centerMouseCursor)
        gameDisplayHooks().centerMouseCursor();
}

void FwWindow::dispatchMessages()
{
    if (!handle_)
        return;
    platform::WindowEvent event;
    // Drains every waiting event in one call.
    while (handle_->pollEvent(event))
        windowProc(event);
}
