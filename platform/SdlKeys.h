// Translation of SDL key and text input into the program's key codes and
// characters; kept apart from the window so it can be tested without one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// `sym` is an SDL_Keycode, `scancode` an SDL_Scancode. Letters and digits
// follow the keyboard layout (sym); every other key its position (scancode).
// 0 for keys the program ignores.
int32_t keyCodeFromSdl(int32_t sym, int32_t scancode);

// The character that a key produces without text input: 8, 9, 13 or 27 for
// Backspace, Tab, Return (also the keypad's) and Escape; 0 for every other key.
// `keyCode` is the program's code.
uint32_t controlCharacterForKey(int32_t keyCode);

// Code points of UTF-8 text; a malformed byte yields U+FFFD.
std::u32string decodeUtf8(std::string_view text);
// One code point as UTF-8 (U+FFFD for what is no code point).
std::string encodeUtf8(char32_t cp);
// 8-bit Latin-1 text to UTF-8 and back ('?' for what Latin-1 cannot hold).
std::string latin1ToUtf8(std::string_view text);
std::string utf8ToLatin1(std::string_view text);

} // namespace platform
