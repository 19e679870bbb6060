// The one conversion for paths written the Windows way, and the
// case-insensitive lookup that game data needs because its names differ in case.
#pragma once

#include <string>

namespace platform {

// Backslashes become '/'; a leading drive letter ("C:") is dropped, so
// "C:\data" names "/data" and "C:data" the relative "data".
std::string nativePath(const std::string& path);

// The path of an existing file or folder that matches `path` when every
// missing component is compared case-insensitively within its folder; the
// path itself when it exists as written or nothing matches. Takes a native path.
std::string findCaseInsensitive(const std::string& path);

} // namespace platform
