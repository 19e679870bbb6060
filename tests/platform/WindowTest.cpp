/*
 * Tests the Window class and the key and text helpers next to it. A headless window (last
 * constructor argument true) has no SDL window. It queues a Created event when built and returns
 * injected events in order through pollEvent, keeping its own cursor, title and mode.
 * WindowOnDisplay tests push raw SDL events to a real window and check how they become
 * WindowEvents, key codes and characters. Free functions map SDL keys to program codes, convert
 * between UTF-8, UTF-32 and Latin-1, use the clipboard and decide headless mode from the
 * environment.
 */
#include "platform/Window.h"

#include "platform/EventWait.h"

#include "platform/SdlKeys.h"

#include "PlatformTestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace platform;
using platformtest::ScopedEnv;

namespace {

// Calls pollEvent until it returns false and collects every queued event in order. Tests also call
// it just to throw away the Created event.
std::vector<WindowEvent> drain(Window& w) {
    std::vector<WindowEvent> out;
    WindowEvent e;
    while (w.pollEvent(e))
        out.push_back(e);
    return out;
}

// Sets only the type; every other field keeps its default.
WindowEvent event(WindowEventType type) {
    WindowEvent e;
    e.type = type;
    return e;
}

} // namespace

TEST(Window, headless_window_reports_creation_then_injected_events_in_order) {
    Window w("ZK3 Editor", 800, 600, false, true);
    EXPECT_TRUE(w.isHeadlessWindow());
    EXPECT_EQ(w.sdlWindow(), nullptr);
    EXPECT_EQ(w.width(), 800);
    EXPECT_EQ(w.title(), "ZK3 Editor");
    w.setTitle("Other");
    EXPECT_EQ(w.title(), "Other");
    w.show();

    WindowEvent key = event(WindowEventType::KeyDown);
    key.keyCode = keys::Escape;
    WindowEvent wheel = event(WindowEventType::Wheel);
    wheel.wheelDelta = -120;
    w.injectEvent(event(WindowEventType::Activated));
    w.injectEvent(key);
    w.injectEvent(wheel);
    auto events = drain(w);
    // Four events: the Created event queued at construction, then the three injected ones in
    // injection order.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, WindowEventType::Created);
    EXPECT_EQ(events[1].type, WindowEventType::Activated);
    EXPECT_EQ(events[2].keyCode, keys::Escape);
    EXPECT_EQ(events[3].wheelDelta, -120);
    WindowEvent none;
    // Draining left the queue empty, so another poll finds nothing.
    EXPECT_FALSE(w.pollEvent(none));
}

TEST(Window, headless_cursor_follows_moves_and_warps) {
    Window w("t", 640, 480, false, true);
    // Draining first removes the Created event, so the count below covers only this test's events.
    drain(w);
    WindowEvent move = event(WindowEventType::MouseMove);
    move.x = 10;
    move.y = -4;
    w.injectEvent(move);
    int32_t x = 0, y = 0;
    w.cursorPosition(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, -4);

    // A warp sets the tracked position and also queues a MouseMove. After draining, events[0] is
    // the injected move and events[1] the warp's.
    w.warpCursor(320, 240);
    w.cursorPosition(x, y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    auto events = drain(w);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].type, WindowEventType::MouseMove);
    EXPECT_EQ(events[1].x, 320);

    // The cursor starts visible.
    EXPECT_TRUE(w.isCursorVisible());
    w.showCursor(false);
    EXPECT_FALSE(w.isCursorVisible());
    ScreenRect r = w.screenRect();
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 480);
}

TEST(Window, headless_mode_change_reports_a_resize_only_when_something_changes) {
    Window w("t", 800, 600, false, true);
    drain(w);
    w.setMode(800, 600, false);
    // Same size, still windowed: nothing changed, so no event is queued.
    EXPECT_TRUE(drain(w).empty());
    // Both size and fullscreen change here, and the change yields exactly one MovedOrResized
    // event.
    w.setMode(1024, 768, true);
    auto events = drain(w);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, WindowEventType::MovedOrResized);
    EXPECT_EQ(w.width(), 1024);
    EXPECT_TRUE(w.isFullscreen());
}

TEST(Window, sdl_keys_map_to_the_program_key_codes) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        int32_t code;
    };
    // The keycode decides letters, so a physical Y key reporting z gets z's code. F1 to F12 take
    // 0x90 to 0x9B, and F13 to F16 continue with 0x9C to 0x9F. F17 and punctuation such as comma
    // have no entry and give 0. Return and keypad Enter share one code.
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 0x41},           {SDLK_z, SDL_SCANCODE_Y, 0x5A},  // layout decides letters
        {SDLK_0, SDL_SCANCODE_0, 0x30},           {SDLK_9, SDL_SCANCODE_9, 0x39},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0x80}, {SDLK_RETURN, SDL_SCANCODE_RETURN, 0x85},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0x85},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0x83}, {SDLK_TAB, SDL_SCANCODE_TAB, 0x84},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 0x20},
        {SDLK_F1, SDL_SCANCODE_F1, 0x90},         {SDLK_F12, SDL_SCANCODE_F12, 0x9B},
        {SDLK_F13, SDL_SCANCODE_F13, 0x9C},       {SDLK_F16, SDL_SCANCODE_F16, 0x9F},
        {SDLK_F17, SDL_SCANCODE_F17, 0},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0x8A}, {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0x8C},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0x86},   {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0xB0},
        {SDLK_LALT, SDL_SCANCODE_LALT, 0x8E},     {SDLK_RALT, SDL_SCANCODE_RALT, 0xB4},
        {SDLK_UP, SDL_SCANCODE_UP, 0xB6},         {SDLK_LEFT, SDL_SCANCODE_LEFT, 0xB8},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0xB9},   {SDLK_DOWN, SDL_SCANCODE_DOWN, 0xBB},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0xB7}, {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0xBC},
        {SDLK_HOME, SDL_SCANCODE_HOME, 0xB5},     {SDLK_END, SDL_SCANCODE_END, 0xBA},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, 0xBD}, {SDLK_DELETE, SDL_SCANCODE_DELETE, 0xBE},
        {SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0xC2},   {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0x8F},
        {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 0xB3},
        {SDLK_LGUI, SDL_SCANCODE_LGUI, 0xBF},     {SDLK_RGUI, SDL_SCANCODE_RGUI, 0xC0},
        {SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 0xC1},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, 0xAD},     {SDLK_KP_1, SDL_SCANCODE_KP_1, 0xAA},
        {SDLK_KP_3, SDL_SCANCODE_KP_3, 0xAC},     {SDLK_KP_4, SDL_SCANCODE_KP_4, 0xA6},
        {SDLK_KP_6, SDL_SCANCODE_KP_6, 0xA8},     {SDLK_KP_7, SDL_SCANCODE_KP_7, 0xA2},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, 0xA4},     {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 0x8D},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0xA9}, {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0xA5},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0xAE}, {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 0xB2},
        {SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, 0xA0},
        {SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, 0xA1},
        {SDLK_COMMA, SDL_SCANCODE_COMMA, 0},      {SDLK_MINUS, SDL_SCANCODE_MINUS, 0},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0},
    };
    for (const Case& c : cases) {
        // The trace names the key of a failing case.
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        EXPECT_EQ(keyCodeFromSdl(c.sym, c.scancode), c.code);
    }
}

TEST(Window, only_backspace_tab_return_and_escape_type_a_character_by_key) {
    struct Case {
        int32_t key;
        uint32_t character;
    };
    // Only these four keys give a control character. Space, letters and Delete give 0; on the
    // display, printable text arrives through SDL text input instead, as the event test below
    // shows.
    for (Case c : {Case{keys::Backspace, 8}, Case{keys::Tab, 9}, Case{keys::Return, 13},
                   Case{keys::Escape, 27}, Case{keys::Space, 0}, Case{0x41, 0}, Case{keys::Delete, 0}})
        EXPECT_EQ(controlCharacterForKey(c.key), c.character) << c.key;
}

TEST(Window, text_decoding_survives_malformed_input) {
    struct Case {
        std::string utf8;
        std::u32string expected;
    };
    // Each bad byte becomes U+FFFD and decoding resumes at the next byte. For example, a cut-short
    // "\xE2\x82" gives two replacements, and a stray lead byte before '(' keeps the '('. Overlong
    // forms and surrogates are rejected byte by byte the same way.
    const Case cases[] = {
        {"a\xC3\xA4\xE2\x82\xAC", U"a\u00E4\u20AC"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xC3", U"\uFFFD"},                     // cut short at the end
        {"\xE2\x82", U"\uFFFD\uFFFD"},
        {"\xC0\xAF", U"\uFFFD\uFFFD"},           // overlong '/'
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"}, // a surrogate
        {"\xFF" "b", U"\uFFFDb"},
        {"\xC3(", U"\uFFFD("},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeUtf8(c.utf8), c.expected);
    // The ß and the upper- and lower-case umlauts round-trip through UTF-8 unchanged.
    std::string latin1 = "Stra\xDF" "e \xC4\xD6\xDC\xE4\xF6\xFC";
    EXPECT_EQ(utf8ToLatin1(latin1ToUtf8(latin1)), latin1);
    // The euro sign has no Latin-1 form and becomes '?', while the following '5' is kept.
    EXPECT_EQ(utf8ToLatin1("\xE2\x82\xAC" "5"), "?5");
    for (char32_t cp : {U'A', U'\u00FC', U'\u03A9', U'\u20AC', U'\U0001F600'})
        EXPECT_EQ(decodeUtf8(encodeUtf8(cp)), std::u32string(1, cp));
    // Encoding a surrogate gives the UTF-8 form of U+FFFD.
    EXPECT_EQ(encodeUtf8(0xD800), "\xEF\xBF\xBD");
}

TEST(Window, clipboard_round_trips_eight_bit_text) {
    if (SDL_WasInit(SDL_INIT_VIDEO))
        GTEST_SKIP() << "another test left SDL video running";
    // The text has bytes above 0x7F and a CR LF pair, and both must survive the round trip.
    std::string text = "Gr\xFC\xDF" "e\r\nline";
    ASSERT_TRUE(setClipboardText(text));
    EXPECT_EQ(getClipboardText(), text);
}

TEST(Window, headless_is_forced_by_the_environment_or_by_a_missing_display) {
    struct Case {
        const char* forced;
        const char* display;
        const char* wayland;
        bool headless;
    };
    // ZK3_HEADLESS set to "1" forces headless, while "0" or empty does not. Otherwise the process
    // is headless only when DISPLAY and WAYLAND_DISPLAY are both unset or empty.
    const Case cases[] = {
        {nullptr, ":99", nullptr, false}, {"1", ":99", nullptr, true},  {"0", ":99", nullptr, false},
        {"", ":99", nullptr, false},      {nullptr, nullptr, nullptr, true}, {nullptr, "", "", true},
        {nullptr, nullptr, "wayland-0", false},
    };
    for (const Case& c : cases) {
        ScopedEnv forced("ZK3_HEADLESS", c.forced);
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(isHeadless(), c.headless) << (c.forced ? c.forced : "-") << " " << (c.display ? c.display : "-");
    }
}

// Runs only where a display exists (the test script provides one with Xvfb).
TEST(WindowOnDisplay, sdl_input_arrives_as_program_events) {
    if (isHeadless())
        GTEST_SKIP() << "no display";
    Window w("ZK3 Editor", 320, 200, false, false);
    ASSERT_FALSE(w.isHeadlessWindow());
    w.show();
    drain(w);
    // The events below carry this window's id, so they are addressed to this window.
    Uint32 id = SDL_GetWindowID(static_cast<SDL_Window*>(w.sdlWindow()));

    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.windowID = id;
    ev.key.keysym.sym = SDLK_RETURN;
    ev.key.keysym.scancode = SDL_SCANCODE_RETURN;
    SDL_PushEvent(&ev);
    ev = {};
    ev.type = SDL_KEYUP;
    ev.key.windowID = id;
    ev.key.keysym.sym = SDLK_RCTRL;
    ev.key.keysym.scancode = SDL_SCANCODE_RCTRL;
    SDL_PushEvent(&ev);
    ev = {};
    ev.type = SDL_TEXTINPUT;
    ev.text.windowID = id;
    // "a" followed by the two UTF-8 bytes of U+00E4 should become two Character events, 'a' and
    // 0xE4.
    std::strcpy(ev.text.text, "a\xC3\xA4");
    SDL_PushEvent(&ev);
    ev = {};
    ev.type = SDL_MOUSEWHEEL;
    ev.wheel.windowID = id;
    // A wheel step of -2 becomes wheelDelta -240, that is, 120 per step: -2 × 120.
    ev.wheel.y = -2;
    ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&ev);
    ev = {};
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.windowID = id;
    ev.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&ev);
    ev = {};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.windowID = id;
    ev.motion.x = 17;
    ev.motion.y = 23;
    SDL_PushEvent(&ev);
    ev = {};
    ev.type = SDL_WINDOWEVENT;
    ev.window.windowID = id;
    ev.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&ev);

    // Activation, paint and move-or-resize events are dropped, so the count covers only what the
    // pushed SDL events produce.
    std::vector<WindowEvent> got;
    for (const WindowEvent& e : drain(w))
        if (e.type != WindowEventType::Activated && e.type != WindowEventType::Deactivated &&
            e.type != WindowEventType::Paint && e.type != WindowEventType::MovedOrResized)
            got.push_back(e);
    // Seven pushed events give nine: the Return key-down also yields Character 13, and the text
    // event yields one Character per code point.
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got[0].type, WindowEventType::KeyDown);
    EXPECT_EQ(got[0].keyCode, keys::Return);
    EXPECT_EQ(got[1].type, WindowEventType::Character);
    EXPECT_EQ(got[1].character, 13u);
    EXPECT_EQ(got[2].type, WindowEventType::KeyUp);
    EXPECT_EQ(got[2].keyCode, keys::RightControl);
    EXPECT_EQ(got[3].character, U'a');
    EXPECT_EQ(got[4].character, 0xE4u);
    EXPECT_EQ(got[5].type, WindowEventType::Wheel);
    EXPECT_EQ(got[5].wheelDelta, -240);
    EXPECT_EQ(got[6].type, WindowEventType::ButtonDown);
    EXPECT_EQ(got[6].keyCode, keys::MouseRight);
    EXPECT_EQ(got[7].type, WindowEventType::MouseMove);
    EXPECT_EQ(got[7].x, 17);
    EXPECT_EQ(got[7].y, 23);
    EXPECT_EQ(got[8].type, WindowEventType::CloseRequested);
}


// No display offers 803 x 601: the frame drawn at that size needs a window of
// that size, not a full screen of another one.
// The wait returns for an event nobody has taken yet and leaves it queued.
TEST(WindowOnDisplay, waiting_for_an_event_leaves_it_queued) {
    if (isHeadless())
        GTEST_SKIP() << "no display";
    Window w("ZK3 Editor", 320, 200, false, false);
    ASSERT_FALSE(w.isHeadlessWindow());
    // Old user events are flushed, so the later fetch can only find the one pushed here.
    SDL_FlushEvent(SDL_USEREVENT);
    SDL_Event pushed{};
    pushed.type = SDL_USEREVENT;
    pushed.user.code = 54321;
    ASSERT_EQ(SDL_PushEvent(&pushed), 1);
    // The wait returns because an event is already queued; the fetch after it shows the event was
    // not consumed.
    waitForSystemEvent(60000);
    SDL_Event queued{};
    // SDL_GETEVENT removes one event of the user type and returns the count taken, 1 here.
    ASSERT_EQ(SDL_PeepEvents(&queued, 1, SDL_GETEVENT, SDL_USEREVENT, SDL_USEREVENT), 1);
    EXPECT_EQ(queued.user.code, 54321);
}

TEST(WindowOnDisplay, a_full_screen_size_the_display_lacks_becomes_a_window_of_that_size) {
    if (isHeadless())
        GTEST_SKIP() << "no display";
    Window w("ZK3 Editor", 320, 200, false, false);
    ASSERT_FALSE(w.isHeadlessWindow());
    w.show();
    // Right after the request, both the SDL window and the Window's own state show an 803 × 601
    // window that is not full screen.
    w.setMode(803, 601, true);
    auto* sdl = static_cast<SDL_Window*>(w.sdlWindow());
    int width = 0, height = 0;
    SDL_GetWindowSize(sdl, &width, &height);
    EXPECT_EQ(width, 803);
    EXPECT_EQ(height, 601);
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN);
    EXPECT_FALSE(w.isFullscreen());
    EXPECT_EQ(w.width(), 803);
    // Going back to windowed 640 × 480 resizes the same SDL window.
    w.setMode(640, 480, false);
    SDL_GetWindowSize(sdl, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
}
