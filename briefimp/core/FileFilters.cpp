/*
 * Decides whether a file name ends in a filter's extension, ignoring ASCII case.
 */
#include "briefimp/core/FileFilters.h"

#include "platform/AsciiCase.h"

#include <algorithm>
#include <cctype>
#include <cstring>

bool passesFilter(const std::string& name, const FileFilter& filter)
{
    if (!filter.extension)
        return true;
    const size_t length = std::strlen(filter.extension);
    // A name no longer than the extension fails, so ".tga" alone is rejected.
    if (name.size() <= length)
        return false;
    return platform::asciiLower(name.substr(name.size() - length)) == filter.extension;
}
