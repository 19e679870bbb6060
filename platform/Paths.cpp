/*
 * Converts Windows-style paths to native form and resolves paths whose components differ in ASCII
 * case from the names on disk. findCaseInsensitive walks the path one component at a time. It
 * keeps components that exist as written and otherwise scans their folder through findInFolder.
 */
#include "platform/Paths.h"

#include "platform/AsciiCase.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <vector>

namespace platform {

std::string nativePath(const std::string& path)
{
    std::string result = path;
    for (char& c : result) {
        if (c == '\\')
            c = '/';
    }
    // For example "C:\data" first becomes "C:/data", then "/data". Only an ASCII letter followed
    // by ':' counts as a drive.
    bool hasDrive = result.size() >= 2 && result[1] == ':' &&
                    ((result[0] >= 'A' && result[0] <= 'Z') || (result[0] >= 'a' && result[0] <= 'z'));
    if (hasDrive)
        result.erase(0, 2);
    return result;
}

// Uses lstat, so a dangling symbolic link still counts as existing.
static bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The name of `folder` that equals `name` ignoring ASCII case, or empty.
static std::string findInFolder(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    std::string match;
    // When several names differ only in case, the first one readdir returns wins.
    while (dirent* entry = ::readdir(dir)) {
        if (equalsIgnoreCase(entry->d_name, name)) {
            match = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return match;
}

std::string findCaseInsensitive(const std::string& path)
{
    if (path.empty() || exists(path))
        return path;

    std::vector<std::string> parts;
    size_t start = 0;
    // The '<=' keeps an empty last part after a trailing slash, and "/a/b" splits into "", "a" and
    // "b".
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }

    bool absolute = path[0] == '/';
    std::string resolved;
    for (size_t i = absolute ? 1 : 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string prefix = resolved.empty() ? (absolute ? "/" : "") : resolved + "/";
        std::string candidate = prefix + part;
        // Empty parts, "." and ".." are kept as written. For example "data/Maps", with a folder
        // named "DATA" on disk, resolves to "DATA/Maps".
        if (part.empty() || part == "." || part == ".." || exists(candidate)) {
            resolved = candidate;
            continue;
        }
        std::string match = findInFolder(prefix.empty() ? "." : prefix, part);
        // One unmatched component returns the input unchanged, never a partial resolution.
        if (match.empty())
            return path;
        resolved = prefix + match;
    }
    return resolved;
}

} // namespace platform
