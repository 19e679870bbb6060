// Windows that show a 32-bit picture and take dropped files: several may be
// open at once, their events arrive through one queue tagged with the window.
// Drawing inside them is the program's; the window only presents the pixels.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class PictureEventType {
    CloseRequested,
    Activated,
    Deactivated,
    Exposed,      // the content must be presented again
    MouseMove,    // x, y in client coordinates
    ButtonDown,   // keyCode keys::MouseLeft, MouseRight or MouseMiddle; x, y
    ButtonUp,
    Wheel,        // wheelDelta: 120 per notch, positive away from the user
    KeyDown,      // keyCode
    KeyUp,
    Character,    // character: typed text, and 8, 9, 13, 27 for Backspace, Tab, Return, Escape
    FileDropped,  // path
};

struct PictureEvent {
    PictureEventType type = PictureEventType::Exposed;
    uint32_t window = 0;  // PictureWindow::id of the window it belongs to
    int32_t x = 0, y = 0;
    int32_t keyCode = 0;
    uint32_t character = 0;
    int32_t wheelDelta = 0;
    std::string path;
};

class PictureWindow {
public:
    // A visible window whose client area is width x height at the screen
    // point (x, y). Check isOpen: without a display there is none.
    PictureWindow(const std::string& title, int x, int y, int width, int height);
    ~PictureWindow();
    PictureWindow(const PictureWindow&) = delete;
    PictureWindow& operator=(const PictureWindow&) = delete;

    bool isOpen() const { return window_ != nullptr; }
    uint32_t id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The outer frame in screen coordinates, decorations included where known.
    void frame(int& x, int& y, int& width, int& height) const;
    // Shows pixels 0xAARRGGBB (alpha ignored), `stride` words a row, from the
    // client area's top-left corner.
    void present(const uint32_t* pixels, int width, int height, int stride);
    void setCaptureMouse(bool capture);

    // The next event of any picture window; waits at most `timeoutMs`
    // milliseconds (0: does not wait). False when none came.
    static bool nextEvent(PictureEvent& out, int timeoutMs);

private:
    void* window_ = nullptr;
    uint32_t id_ = 0;
    int width_ = 0;
    int height_ = 0;
};

} // namespace platform
