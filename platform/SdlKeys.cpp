/*
 * Maps SDL key events to the program's key codes and converts text between UTF-8, code points and
 * Latin-1. keyCodeFromSdl picks letters and digits by keycode and every other key by scancode.
 * decodeUtf8 and encodeUtf8 are the primitives that the two Latin-1 converters build on. No
 * function keeps state.
 */
#include "platform/SdlKeys.h"

#include "platform/Window.h"

#include <SDL.h>

namespace platform {

// Letters map to uppercase ASCII codes, so SDLK_c gives 0x43, and digits map to '0' to '9'. Both
// are tested on the keycode before any scancode is looked at, so a letter follows its label on any
// layout.
int32_t keyCodeFromSdl(int32_t sym, int32_t scancode) {
    if (sym >= SDLK_a && sym <= SDLK_z)
        return 0x41 + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9)
        return 0x30 + (sym - SDLK_0);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return keys::F1 + (scancode - SDL_SCANCODE_F1);
    // F13 to F16 continue right after F12, at keys::F1 + 12 to keys::F1 + 15.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F16)
        return keys::F1 + 12 + (scancode - SDL_SCANCODE_F13);
    switch (scancode) {
    case SDL_SCANCODE_BACKSPACE: return keys::Backspace;
    case SDL_SCANCODE_TAB: return keys::Tab;
    case SDL_SCANCODE_RETURN: return keys::Return;
    // The keypad's Enter reports the same code as Return, so callers cannot tell the two apart.
    case SDL_SCANCODE_KP_ENTER: return keys::Return;
    case SDL_SCANCODE_LSHIFT: return keys::LeftShift;
    case SDL_SCANCODE_RSHIFT: return keys::RightShift;
    case SDL_SCANCODE_LCTRL: return keys::LeftControl;
    case SDL_SCANCODE_RCTRL: return keys::RightControl;
    case SDL_SCANCODE_LALT: return keys::LeftAlt;
    case SDL_SCANCODE_RALT: return keys::RightAlt;
    case SDL_SCANCODE_PAUSE: return keys::Pause;
    case SDL_SCANCODE_CAPSLOCK: return keys::CapsLock;
    case SDL_SCANCODE_ESCAPE: return keys::Escape;
    case SDL_SCANCODE_SPACE: return keys::Space;
    case SDL_SCANCODE_PAGEUP: return keys::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return keys::PageDown;
    case SDL_SCANCODE_END: return keys::End;
    case SDL_SCANCODE_HOME: return keys::Home;
    case SDL_SCANCODE_LEFT: return keys::Left;
    case SDL_SCANCODE_UP: return keys::Up;
    case SDL_SCANCODE_RIGHT: return keys::Right;
    case SDL_SCANCODE_DOWN: return keys::Down;
    case SDL_SCANCODE_PRINTSCREEN: return keys::PrintScreen;
    case SDL_SCANCODE_INSERT: return keys::Insert;
    case SDL_SCANCODE_DELETE: return keys::Delete;
    case SDL_SCANCODE_LGUI: return keys::LeftSystem;
    case SDL_SCANCODE_RGUI: return keys::RightSystem;
    case SDL_SCANCODE_APPLICATION: return keys::Menu;
    case SDL_SCANCODE_KP_0: return keys::Keypad0;
    case SDL_SCANCODE_KP_1: return keys::Keypad1;
    // Keypad 2, 3, 5, 6, 8 and 9 are computed as offsets from Keypad1, Keypad4 and Keypad7, so
    // each row's three codes are taken to be consecutive.
    case SDL_SCANCODE_KP_2: return keys::Keypad1 + 1;
    case SDL_SCANCODE_KP_3: return keys::Keypad1 + 2;
    case SDL_SCANCODE_KP_4: return keys::Keypad4;
    case SDL_SCANCODE_KP_5: return keys::Keypad4 + 1;
    case SDL_SCANCODE_KP_6: return keys::Keypad4 + 2;
    case SDL_SCANCODE_KP_7: return keys::Keypad7;
    case SDL_SCANCODE_KP_8: return keys::Keypad7 + 1;
    case SDL_SCANCODE_KP_9: return keys::Keypad7 + 2;
    case SDL_SCANCODE_KP_MULTIPLY: return keys::KeypadMultiply;
    case SDL_SCANCODE_KP_PLUS: return keys::KeypadPlus;
    case SDL_SCANCODE_KP_MINUS: return keys::KeypadMinus;
    case SDL_SCANCODE_KP_PERIOD: return keys::KeypadDecimal;
    case SDL_SCANCODE_KP_DIVIDE: return keys::KeypadDivide;
    case SDL_SCANCODE_NUMLOCKCLEAR: return keys::NumLock;
    case SDL_SCANCODE_SCROLLLOCK: return keys::ScrollLock;
    default: return keys::None;
    }
}

uint32_t controlCharacterForKey(int32_t keyCode) {
    switch (keyCode) {
    case keys::Backspace: return 8;
    case keys::Tab: return 9;
    case keys::Return: return 13;
    case keys::Escape: return 27;
    default: break;
    }
    return 0;
}

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        // Counts continuation bytes from the lead byte's high bits. A stray continuation byte
        // (10xxxxxx) or a byte of 0xF8 and above gives -1.
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2
                  : (b & 0xF8) == 0xF0 ? 3 : -1;
        // A sequence cut off by the end of the text yields one U+FFFD and advances a single byte,
        // so each following byte is judged again on its own.
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        // The lead byte keeps its low 6 - extra bits. For E2 82 AC, 0xE2 & 0x0F = 2, then (2 << 6)
        // | 0x02 = 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
        char32_t cp = extra == 0 ? b : (b & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        // Rejects overlong forms (C0 80 decodes to 0, below the two-byte minimum 0x80), values
        // past U+10FFFF and surrogates. Only the lead byte is consumed, so in E2 41 42 the U+FFFD
        // is followed by 'A' and 'B'.
        static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += cp;
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::string encodeUtf8(char32_t cp) {
    // Values past U+10FFFF and surrogates become U+FFFD, which encodes as EF BF BD.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = U'\uFFFD';
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string latin1ToUtf8(std::string_view text) {
    std::string out;
    for (char c : text)
        out += encodeUtf8(static_cast<unsigned char>(c));
    return out;
}

std::string utf8ToLatin1(std::string_view text) {
    std::string out;
    // Malformed input decodes to U+FFFD, which turns into '?' like every other code point above
    // 0xFF.
    for (char32_t cp : decodeUtf8(text))
        out += cp <= 0xFF ? static_cast<char>(cp) : '?';
    return out;
}

} // namespace platform
