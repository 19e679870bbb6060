#include "briefimp/core/FileFilters.h"

#include <algorithm>
#include <cctype>
#include <cstring>

bool passesFilter(const std::string& name, const FileFilter& filter)
{
    if (!filter.extension)
        return true;
    const size_t length = std::strlen(filter.extension);
    if (name.size() <= length)
        return false;
    std::string tail = name.substr(name.size() - length);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return tail == filter.extension;
}
