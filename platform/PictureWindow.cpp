/*
 * Wraps SDL windows that show a caller's ARGB picture and turns SDL events into PictureEvents.
 * translate converts each SDL event into zero, one or several PictureEvents on a queue shared by
 * all windows. The static nextEvent drains that queue and pulls from SDL only when it is empty. A
 * drop flag, also shared, keeps only the first file of a multi-file drop. Without a display or SDL
 * video the constructor leaves window_ null, and presenting and mouse capture then do nothing.
 */
#include "platform/PictureWindow.h"

#include "platform/PlatformLog.h"
#include "platform/SdlKeys.h"
#include "platform/Window.h"

#include <SDL.h>

#include <deque>

namespace platform {

namespace {

SDL_Window* sdl(void* window) { return static_cast<SDL_Window*>(window); }

// Key presses bring text input's control characters with them; the rest of
// a translated SDL event may make more than one of ours.
std::deque<PictureEvent> pending;
// Of the files dropped together only the first counts.
bool dropTaken = false;

void translate(const SDL_Event& ev)
{
    PictureEvent e;
    switch (ev.type) {
    case SDL_WINDOWEVENT:
        e.window = ev.window.windowID;
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: e.type = PictureEventType::Activated; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: e.type = PictureEventType::Deactivated; break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: e.type = PictureEventType::Exposed; break;
        case SDL_WINDOWEVENT_CLOSE: e.type = PictureEventType::CloseRequested; break;
        default: return;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        e.window = ev.key.windowID;
        e.type = ev.type == SDL_KEYDOWN ? PictureEventType::KeyDown : PictureEventType::KeyUp;
        // Keys that keyCodeFromSdl maps to 0 produce no event at all.
        e.keyCode = keyCodeFromSdl(ev.key.keysym.sym, ev.key.keysym.scancode);
        if (!e.keyCode)
            return;
        pending.push_back(e);
        // The Character event is queued right after its KeyDown. It is added only when
        // controlCharacterForKey returns a nonzero character.
        if (ev.type == SDL_KEYDOWN) {
            if (uint32_t c = controlCharacterForKey(e.keyCode)) {
                e.type = PictureEventType::Character;
                e.character = c;
                pending.push_back(e);
            }
        }
        return;
    case SDL_TEXTINPUT:
        // One text event may carry several UTF-8 code points, and each becomes its own Character
        // event.
        for (char32_t cp : decodeUtf8(ev.text.text)) {
            e.window = ev.text.windowID;
            e.type = PictureEventType::Character;
            e.character = cp;
            pending.push_back(e);
        }
        return;
    case SDL_MOUSEMOTION:
        e.window = ev.motion.windowID;
        e.type = PictureEventType::MouseMove;
        e.x = ev.motion.x;
        e.y = ev.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        e.window = ev.button.windowID;
        e.type = ev.type == SDL_MOUSEBUTTONDOWN ? PictureEventType::ButtonDown : PictureEventType::ButtonUp;
        e.keyCode = ev.button.button == SDL_BUTTON_LEFT     ? keys::MouseLeft
                    : ev.button.button == SDL_BUTTON_RIGHT  ? keys::MouseRight
                    : ev.button.button == SDL_BUTTON_MIDDLE ? keys::MouseMiddle
                                                            : 0;
        // Buttons other than left, right and middle are dropped.
        if (!e.keyCode)
            return;
        e.x = ev.button.x;
        e.y = ev.button.y;
        break;
    case SDL_MOUSEWHEEL:
        // Scrolling with a vertical amount of 0 is dropped.
        if (ev.wheel.y == 0)
            return;
        e.window = ev.wheel.windowID;
        e.type = PictureEventType::Wheel;
        // A flipped wheel is negated so the sign keeps its meaning. For example y = 2 gives 240,
        // or -240 when flipped.
        e.wheelDelta = (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y) * 120;
        break;
    // Both the start and the end of a drop clear the flag, so the next drop's first file is taken.
    case SDL_DROPBEGIN:
        dropTaken = false;
        return;
    case SDL_DROPCOMPLETE:
        dropTaken = false;
        return;
    // The name is copied and then freed on every drop event, whether it is taken or not, because
    // SDL leaves freeing it to the program.
    case SDL_DROPFILE: {
        bool first = !dropTaken;
        dropTaken = true;
        if (ev.drop.file) {
            e.path = ev.drop.file;
            SDL_free(ev.drop.file);
        }
        if (!first || e.path.empty())
            return;
        e.window = ev.drop.windowID;
        e.type = PictureEventType::FileDropped;
        break;
    }
    case SDL_QUIT:
        return;  // each window asks to close on its own
    default:
        return;
    }
    pending.push_back(e);
}

} // namespace

PictureWindow::PictureWindow(const std::string& title, int x, int y, int width, int height)
    : width_(width), height_(height)
{
    // width_ and height_ are already set, so width() and height() report the requested size even
    // when no window exists.
    if (isHeadless() || !holdSdlVideo())
        return;
    // Drop-file events are switched on so that dropped files reach translate.
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, width, height, SDL_WINDOW_SHOWN);
    if (!window) {
        platformLog("PictureWindow: no SDL window (%s).\n", SDL_GetError());
        return;
    }
    window_ = window;
    id_ = SDL_GetWindowID(window);
    // Text input is switched on so that typed characters arrive as SDL_TEXTINPUT.
    SDL_StartTextInput();
}

PictureWindow::~PictureWindow()
{
    if (window_)
        SDL_DestroyWindow(sdl(window_));
}

void PictureWindow::frame(int& x, int& y, int& width, int& height) const
{
    x = y = 0;
    width = width_;
    height = height_;
    if (!window_)
        return;
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowPosition(sdl(window_), &x, &y);
    // A result of 0 means the borders are known. For example, a 640x480 client at (100, 50) with
    // borders 1, 30, 1, 1 gives a frame at (99, 20) of 642x511.
    if (SDL_GetWindowBordersSize(sdl(window_), &top, &left, &bottom, &right) == 0) {
        x -= left;
        y -= top;
        width += left + right;
        height += top + bottom;
    }
}

void PictureWindow::present(const uint32_t* pixels, int width, int height, int stride)
{
    if (!window_ || !pixels)
        return;
    SDL_Surface* target = SDL_GetWindowSurface(sdl(window_));
    if (!target)
        return;
    // The surface wraps the caller's pixels without copying them, using a pitch of stride * 4
    // bytes. Blend mode NONE copies the pixels straight through, so alpha has no effect.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                             stride * 4, SDL_PIXELFORMAT_ARGB8888);
    if (source) {
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_Rect where{0, 0, width, height};
        SDL_BlitSurface(source, nullptr, target, &where);
        SDL_FreeSurface(source);
    }
    // The window surface is updated even when wrapping the pixels failed.
    SDL_UpdateWindowSurface(sdl(window_));
}

void PictureWindow::setCaptureMouse(bool capture)
{
    if (window_)
        SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

bool PictureWindow::nextEvent(PictureEvent& out, int timeoutMs)
{
    // This loops because one SDL event may yield no PictureEvent, and each wait gets the whole
    // timeout again.
    while (pending.empty()) {
        SDL_Event ev;
        // When video is not initialised, for instance headless, there is nothing to wait for.
        if (!SDL_WasInit(SDL_INIT_VIDEO))
            return false;
        if (!(timeoutMs > 0 ? SDL_WaitEventTimeout(&ev, timeoutMs) : SDL_PollEvent(&ev)))
            return false;
        translate(ev);
    }
    // Events come out in the order translate queued them, whichever window they belong to.
    out = std::move(pending.front());
    pending.pop_front();
    return true;
}

} // namespace platform
