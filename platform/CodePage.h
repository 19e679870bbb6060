// The program's built-in 8-bit texts are in the Western Windows code page;
// what the desktop and the terminal show is UTF-8.
#pragma once

#include <cstddef>

namespace platform {

// Converts a zero-terminated code page 1252 text into out (always
// terminated when outSize > 0); a character that does not fit is left out
// whole. Bytes the code page leaves undefined become U+FFFD.
void cp1252ToUtf8(const char* in, char* out, size_t outSize);

} // namespace platform
