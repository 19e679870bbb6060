#include "platform/Window.h"

#include "platform/PlatformLog.h"
#include "platform/SdlKeys.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

bool headlessRequested() {
    const char* forced = std::getenv("ZK3_HEADLESS");
    return forced && *forced && std::strcmp(forced, "0") != 0;
}

std::string displayName() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value)
            return value;
    return std::string();
}

bool isHeadless() {
    return headlessRequested() || displayName().empty();
}

namespace {

std::mutex videoGuard;
bool videoHeld = false;
std::string videoFailure;

// Why SDL's video did not start. With a driver named, SDL 2.26 reports the
// failure from a string it has already freed, so its meaning is given instead.
std::string videoStartFailure() {
    if (const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER); named && *named)
        return std::string("SDL's video driver ") + named + " is not available";
    const char* reason = SDL_GetError();
    return reason && *reason ? reason : "SDL's video did not start";
}

} // namespace

bool holdSdlVideo() {
    // Started once and never shut down: shutting SDL's video down unloads
    // display libraries whose leftovers then show up as leaks that no
    // suppression can name.
    std::lock_guard lock(videoGuard);
    if (videoHeld)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        videoFailure = videoStartFailure();
        return false;
    }
    // When no display opens, SDL falls back to a driver that shows nothing:
    // a window there is one nobody sees, so such a driver counts only when named.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if ((driver == "offscreen" || driver == "dummy") && !(named && std::strstr(named, driver.c_str()))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoFailure = "no display answered; SDL offers only its " + driver + " driver, which shows nothing";
        return false;
    }
    videoHeld = true;
    return true;
}

namespace {

// Without a display the clipboard is this process's own, kept as UTF-8 like SDL's.
std::mutex clipboardMutex;
std::string processClipboard;

} // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    std::string title;
    std::string failure;
    int width = 0;
    int height = 0;
    bool fullscreen = false;
    bool cursorVisible = true;
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    std::deque<WindowEvent> pending;

    void push(WindowEventType type) {
        WindowEvent e;
        e.type = type;
        pending.push_back(e);
    }
    void translate(const SDL_Event& ev);
};

void Window::Impl::translate(const SDL_Event& ev) {
    Uint32 id = SDL_GetWindowID(window);
    switch (ev.type) {
    case SDL_QUIT:
        push(WindowEventType::CloseRequested);
        break;
    case SDL_WINDOWEVENT:
        if (ev.window.windowID != id)
            break;
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: push(WindowEventType::Activated); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: push(WindowEventType::Deactivated); break;
        case SDL_WINDOWEVENT_EXPOSED: push(WindowEventType::Paint); break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            SDL_GetWindowSize(window, &width, &height);
            push(WindowEventType::MovedOrResized);
            break;
        case SDL_WINDOWEVENT_CLOSE: push(WindowEventType::CloseRequested); break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (ev.key.windowID != id)
            break;
        WindowEvent e;
        e.type = ev.type == SDL_KEYDOWN ? WindowEventType::KeyDown : WindowEventType::KeyUp;
        e.keyCode = keyCodeFromSdl(ev.key.keysym.sym, ev.key.keysym.scancode);
        pending.push_back(e);
        // Text input leaves these keys out; the program expects them as characters.
        if (ev.type == SDL_KEYDOWN) {
            if (uint32_t c = controlCharacterForKey(e.keyCode)) {
                WindowEvent ch;
                ch.type = WindowEventType::Character;
                ch.character = c;
                pending.push_back(ch);
            }
        }
        break;
    }
    case SDL_TEXTINPUT:
        if (ev.text.windowID != id)
            break;
        for (char32_t cp : decodeUtf8(ev.text.text)) {
            WindowEvent ch;
            ch.type = WindowEventType::Character;
            ch.character = cp;
            pending.push_back(ch);
        }
        break;
    case SDL_MOUSEMOTION: {
        if (ev.motion.windowID != id || ev.motion.which == SDL_TOUCH_MOUSEID)
            break;
        WindowEvent e;
        e.type = WindowEventType::MouseMove;
        e.x = ev.motion.x;
        e.y = ev.motion.y;
        cursorX = e.x;
        cursorY = e.y;
        pending.push_back(e);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (ev.button.windowID != id)
            break;
        int32_t code = ev.button.button == SDL_BUTTON_LEFT     ? keys::MouseLeft
                       : ev.button.button == SDL_BUTTON_RIGHT  ? keys::MouseRight
                       : ev.button.button == SDL_BUTTON_MIDDLE ? keys::MouseMiddle
                                                               : 0;
        if (!code)
            break;
        WindowEvent e;
        e.type = ev.type == SDL_MOUSEBUTTONDOWN ? WindowEventType::ButtonDown
                                                : WindowEventType::ButtonUp;
        e.keyCode = code;
        pending.push_back(e);
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (ev.wheel.windowID != id || ev.wheel.y == 0)
            break;
        int steps = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
        WindowEvent e;
        e.type = WindowEventType::Wheel;
        e.wheelDelta = steps * 120;
        pending.push_back(e);
        break;
    }
    default:
        break;
    }
}

Window::Window(const std::string& title, int width, int height, bool fullscreen, bool headless)
    : impl_(std::make_unique<Impl>()) {
    impl_->title = title;
    impl_->width = width;
    impl_->height = height;
    impl_->fullscreen = fullscreen;
    if (!headless) {
        const bool video = holdSdlVideo();
        if (video) {
            Uint32 flags = SDL_WINDOW_HIDDEN | (fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
            // OpenGL-capable, so that the 3D device can draw into it and swap;
            // without OpenGL the window still shows software frames.
            impl_->window = SDL_CreateWindow(title.c_str(), 0, 0, width > 0 ? width : 1,
                                             height > 0 ? height : 1, flags | SDL_WINDOW_OPENGL);
            if (!impl_->window)
                impl_->window = SDL_CreateWindow(title.c_str(), 0, 0, width > 0 ? width : 1,
                                                 height > 0 ? height : 1, flags);
            if (impl_->window)
                SDL_StartTextInput();
        }
        if (!impl_->window) {
            if (video) {
                const char* reason = SDL_GetError();
                impl_->failure = reason && *reason ? reason : "SDL gave no reason";
            } else {
                std::lock_guard lock(videoGuard);
                impl_->failure = videoFailure;
            }
            platformLog("Window: no SDL window (%s).\n", impl_->failure.c_str());
        }
    }
    impl_->push(WindowEventType::Created);
}

Window::~Window() {
    if (impl_->window)
        SDL_DestroyWindow(impl_->window);
}

bool Window::isHeadlessWindow() const {
    return impl_->window == nullptr;
}

const std::string& Window::failure() const {
    return impl_->failure;
}

void Window::setTitle(const std::string& title) {
    impl_->title = title;
    if (impl_->window)
        SDL_SetWindowTitle(impl_->window, title.c_str());
}

const std::string& Window::title() const {
    return impl_->title;
}

void Window::show() {
    if (impl_->window) {
        SDL_ShowWindow(impl_->window);
        SDL_RaiseWindow(impl_->window);
    }
}

namespace {

// The display mode of exactly this size on the window's display, if it has one.
bool findDisplayMode(SDL_Window* window, int width, int height, SDL_DisplayMode& out) {
    const int display = SDL_GetWindowDisplayIndex(window);
    const int count = display < 0 ? 0 : SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i)
        if (SDL_GetDisplayMode(display, i, &out) == 0 && out.w == width && out.h == height)
            return true;
    return false;
}

} // namespace

void Window::setMode(int width, int height, bool fullscreen) {
    width = width > 0 ? width : 1;
    height = height > 0 ? height : 1;
    bool changed = width != impl_->width || height != impl_->height || fullscreen != impl_->fullscreen;
    impl_->width = width;
    impl_->height = height;
    impl_->fullscreen = fullscreen;
    if (!impl_->window) {
        if (changed)
            impl_->push(WindowEventType::MovedOrResized);
        return;
    }
    // The frame is drawn and hit-tested at the mode's size, so the window
    // must have that size: a display without such a mode (a virtual one
    // often has a single mode) gets a window of the size instead of a full
    // screen of another size.
    SDL_DisplayMode mode{};
    if (fullscreen && !findDisplayMode(impl_->window, width, height, mode)) {
        platformLog("Window: the display has no %d x %d mode; showing a window of that size.\n", width, height);
        impl_->fullscreen = false;
    }
    // A full-screen window keeps its size; it must leave full screen first.
    SDL_SetWindowFullscreen(impl_->window, 0);
    SDL_SetWindowSize(impl_->window, width, height);
    if (impl_->fullscreen) {
        SDL_SetWindowDisplayMode(impl_->window, &mode);
        SDL_SetWindowFullscreen(impl_->window, SDL_WINDOW_FULLSCREEN);
    }
}

bool Window::isFullscreen() const {
    return impl_->fullscreen;
}

int Window::width() const {
    return impl_->width;
}

int Window::height() const {
    return impl_->height;
}

ScreenRect Window::screenRect() const {
    ScreenRect r;
    r.width = impl_->width;
    r.height = impl_->height;
    if (impl_->window)
        SDL_GetWindowPosition(impl_->window, &r.x, &r.y);
    return r;
}

bool Window::pollEvent(WindowEvent& out) {
    if (impl_->window) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
            impl_->translate(ev);
    }
    if (impl_->pending.empty())
        return false;
    out = impl_->pending.front();
    impl_->pending.pop_front();
    return true;
}

void Window::injectEvent(const WindowEvent& event) {
    if (event.type == WindowEventType::MouseMove) {
        impl_->cursorX = event.x;
        impl_->cursorY = event.y;
    }
    impl_->pending.push_back(event);
}

void Window::cursorPosition(int32_t& x, int32_t& y) const {
    if (impl_->window && SDL_GetMouseFocus() == impl_->window) {
        // Over the window the events' position holds: the global state of
        // some X servers is refreshed only by button presses.
        SDL_GetMouseState(&x, &y);
        return;
    }
    if (impl_->window) {
        int gx = 0, gy = 0, wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(impl_->window, &wx, &wy);
        x = gx - wx;
        y = gy - wy;
        return;
    }
    x = impl_->cursorX;
    y = impl_->cursorY;
}

void Window::warpCursor(int32_t x, int32_t y) {
    if (impl_->window) {
        SDL_WarpMouseInWindow(impl_->window, x, y);
        return;
    }
    // Moving the system cursor reports a mouse move, headless as well.
    WindowEvent e;
    e.type = WindowEventType::MouseMove;
    e.x = x;
    e.y = y;
    injectEvent(e);
}

void Window::showCursor(bool visible) {
    impl_->cursorVisible = visible;
    if (impl_->window)
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool Window::isCursorVisible() const {
    return impl_->cursorVisible;
}

void* Window::sdlWindow() const {
    return impl_->window;
}

uint32_t Window::refreshRate() const {
    SDL_DisplayMode mode{};
    if (!impl_->window || SDL_GetWindowDisplayMode(impl_->window, &mode) != 0 || mode.refresh_rate <= 0)
        return 0;
    return uint32_t(mode.refresh_rate);
}

bool setClipboardText(const std::string& text) {
    std::string utf8 = latin1ToUtf8(text);
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return SDL_SetClipboardText(utf8.c_str()) == 0;
    std::lock_guard guard(clipboardMutex);
    processClipboard = utf8;
    return true;
}

std::string getClipboardText() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        char* utf8 = SDL_GetClipboardText();
        if (!utf8)
            return {};
        std::string out = utf8ToLatin1(utf8);
        SDL_free(utf8);
        return out;
    }
    std::lock_guard guard(clipboardMutex);
    return utf8ToLatin1(processClipboard);
}

} // namespace platform
