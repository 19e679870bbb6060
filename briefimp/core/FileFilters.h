// The picture chooser's file filters: what the list offers and which names
// each lets through.
#pragma once

#include <string>

struct FileFilter {
    const char* caption;
    const char* extension;  // nullptr: every file
};

// In the order the chooser lists them; the first is chosen when it opens.
inline constexpr FileFilter fileFilters[] = {
    {"TrueVision TGA (32-Bit only) *.tga", ".tga"},
    {"Windows Bitmap (24 bit only) *.bmp", ".bmp"},
    {"All files (*.*)", nullptr},
};

// The extension compares without regard to ASCII case.
bool passesFilter(const std::string& name, const FileFilter& filter);
