// The program's one top-level window and its input, on SDL2. Input arrives as
// our own WindowEvent records with the program's key codes. A headless window
// has no SDL window at all: it keeps its size, title and cursor as plain
// state, and tests feed it events with injectEvent.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace platform {

// The program's key numbering (0 means a key the program ignores).
namespace keys {
constexpr int32_t None = 0;
constexpr int32_t Space = 0x20;          // digits 0x30..0x39 and letters 0x41..0x5A as ASCII
constexpr int32_t Escape = 0x80;
constexpr int32_t Backspace = 0x83;
constexpr int32_t Tab = 0x84;
constexpr int32_t Return = 0x85;
constexpr int32_t LeftControl = 0x86;
constexpr int32_t LeftShift = 0x8A;
constexpr int32_t RightShift = 0x8C;
constexpr int32_t KeypadMultiply = 0x8D;
constexpr int32_t LeftAlt = 0x8E;
constexpr int32_t CapsLock = 0x8F;
constexpr int32_t F1 = 0x90;             // F1..F16 are 0x90..0x9F
constexpr int32_t NumLock = 0xA0;
constexpr int32_t ScrollLock = 0xA1;
constexpr int32_t Keypad7 = 0xA2;        // 0xA2..0xA4 keypad 7..9
constexpr int32_t KeypadMinus = 0xA5;
constexpr int32_t Keypad4 = 0xA6;        // 0xA6..0xA8 keypad 4..6
constexpr int32_t KeypadPlus = 0xA9;
constexpr int32_t Keypad1 = 0xAA;        // 0xAA..0xAC keypad 1..3
constexpr int32_t Keypad0 = 0xAD;
constexpr int32_t KeypadDecimal = 0xAE;
constexpr int32_t RightControl = 0xB0;
constexpr int32_t KeypadDivide = 0xB2;
constexpr int32_t PrintScreen = 0xB3;
constexpr int32_t RightAlt = 0xB4;
constexpr int32_t Home = 0xB5;
constexpr int32_t Up = 0xB6;
constexpr int32_t PageUp = 0xB7;
constexpr int32_t Left = 0xB8;
constexpr int32_t Right = 0xB9;
constexpr int32_t End = 0xBA;
constexpr int32_t Down = 0xBB;
constexpr int32_t PageDown = 0xBC;
constexpr int32_t Insert = 0xBD;
constexpr int32_t Delete = 0xBE;
constexpr int32_t LeftSystem = 0xBF;
constexpr int32_t RightSystem = 0xC0;
constexpr int32_t Menu = 0xC1;
constexpr int32_t Pause = 0xC2;
constexpr int32_t MouseLeft = 0x100;
constexpr int32_t MouseRight = 0x101;
constexpr int32_t MouseMiddle = 0x102;
// Asked of the game's key state only: either of the two keys is down.
constexpr int32_t EitherShift = 0x200;
constexpr int32_t EitherControl = 0x201;
constexpr int32_t EitherAlt = 0x202;
} // namespace keys

enum class WindowEventType {
    Created,         // once, when the window has been made
    Activated,       // the window gained the input focus
    Deactivated,     // the window lost it
    Paint,           // the window's content must be drawn again
    MovedOrResized,
    CloseRequested,  // the user asked to close; the window stays open
    KeyDown,         // keyCode; repeats arrive as further KeyDown events
    KeyUp,           // keyCode
    Character,       // character: typed text, and 8, 9, 13, 27 for Backspace, Tab, Return, Escape
    MouseMove,       // x, y in client coordinates
    ButtonDown,      // keyCode is keys::MouseLeft, MouseRight or MouseMiddle
    ButtonUp,
    Wheel,           // wheelDelta: 120 per notch, positive away from the user
};

struct WindowEvent {
    WindowEventType type = WindowEventType::Paint;
    int32_t keyCode = 0;
    uint32_t character = 0;  // a Unicode code point
    int32_t x = 0;
    int32_t y = 0;
    int32_t wheelDelta = 0;
};

struct ScreenRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// True when ZK3_HEADLESS is set to anything but "" or "0": a run without a
// window was asked for.
bool headlessRequested();

// The display a window would open on: DISPLAY, else WAYLAND_DISPLAY; "" with neither.
std::string displayName();

// True when a run without a window was asked for or no display is named.
bool isHeadless();

// Starts SDL's video for the rest of the process; false when it cannot.
// Platform code calls it before any SDL video call.
bool holdSdlVideo();

class Window {
public:
    // Makes the window, hidden, with a client area of width x height. With
    // `headless` (or when SDL cannot make a window) it is a headless window.
    // The first event is Created.
    Window(const std::string& title, int width, int height, bool fullscreen, bool headless);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool isHeadlessWindow() const;
    // Why a window that was asked for could not be made (SDL's reason); "" otherwise.
    const std::string& failure() const;
    void setTitle(const std::string& title);
    const std::string& title() const;
    void show();
    // Changes the client size and the full-screen state (the display device
    // does this). Full screen only where the display has a mode of this size;
    // elsewhere a window of the size, and isFullscreen() says false.
    void setMode(int width, int height, bool fullscreen);
    bool isFullscreen() const;
    int width() const;
    int height() const;
    // The client area in screen coordinates.
    ScreenRect screenRect() const;

    // The next waiting event, SDL's first, then injected ones. False when none waits.
    bool pollEvent(WindowEvent& out);
    // Appends an event as if it had come from the system.
    void injectEvent(const WindowEvent& event);

    // The mouse in client coordinates (it may lie outside the client area).
    void cursorPosition(int32_t& x, int32_t& y) const;
    void warpCursor(int32_t x, int32_t y);
    void showCursor(bool visible);
    bool isCursorVisible() const;

    // The SDL window, or null when headless; only platform code uses it.
    void* sdlWindow() const;
    // In hertz, of the display the window is on; 0 headless or when unknown.
    uint32_t refreshRate() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Clipboard text, exchanged as 8-bit Latin-1 text (characters outside it
// become '?'). Without a display, an in-process clipboard.
bool setClipboardText(const std::string& text);
std::string getClipboardText();

} // namespace platform
