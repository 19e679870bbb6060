/*
 * Builds a folder listing once. The search path is joined from the archive's folder and a pattern;
 * the platform results are filtered, lowercased and sorted by the chosen key into a name list.
 * getName and getCount only read that list, scan rebuilds it, and clone repeats the search.
 */
#include "functional/fs/FSSnapshot.h"

#include "functional/fs/FSFolderArchive.h"
#include "platform/AsciiCase.h"
#include "platform/File.h"

#include <map>

namespace {

std::string extensionOf(const std::string& name)
{
    // The text after the last dot: "a.tar.gz" gives "gz". A name without a dot gives an empty key,
    // which sorts first.
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// multimap keeps equal keys in insertion order, which is the folder's order.
template <typename Key, typename KeyOf>
void sortInto(const std::vector<platform::FoundFile>& found, std::vector<std::string>& names, KeyOf keyOf)
{
    std::multimap<Key, const std::string*> sorted;
    // The multimap holds pointers into found, which stays alive until the names are copied out.
    for (const platform::FoundFile& file : found)
        sorted.emplace(keyOf(file), &file.name);
    for (const auto& [key, name] : sorted)
        names.push_back(*name);
}

} // namespace

FSSnapshot::FSSnapshot(FSFolderArchive* owner, const char* pattern, int32_t order)
    : owner(owner), order(order)
{
    if (owner) {
        searchPath = owner->getPath();
        // A separator is added only when missing: "data" and "data\" both become "data\*.*" for a
        // null pattern.
        if (!searchPath.empty() && searchPath.back() != '\\')
            searchPath += '\\';
    }
    searchPath += pattern ? pattern : "*.*";
    scan();
}

// Takes the full search path as already built, so a clone does not join the pattern again.
FSSnapshot::FSSnapshot(FSFolderArchive* owner, const std::string& searchPath, int32_t order)
    : owner(owner), searchPath(searchPath), order(order)
{
    scan();
}

void FSSnapshot::scan()
{
    names.clear();
    std::vector<platform::FoundFile> found;
    platform::findFiles(searchPath, found);

    std::vector<platform::FoundFile> kept;
    for (platform::FoundFile& file : found) {
        // A plain folder is left out; a folder with any further attribute is listed.
        if (file.attributes == platform::fileAttributeDirectory)
            continue;
        // Lowercasing before sorting makes the name and extension orders ignore ASCII case.
        file.name = platform::asciiLower(file.name);
        kept.push_back(std::move(file));
    }

    using File = platform::FoundFile;
    switch (order) {
    case FS_SORT_NONE:
        for (const File& file : kept)
            names.push_back(file.name);
        break;
    case FS_SORT_NAME:
        // std::string compares as unsigned bytes, the shorter prefix first.
        sortInto<std::string>(kept, names, [](const File& f) { return f.name; });
        break;
    case FS_SORT_EXTENSION:
        sortInto<std::string>(kept, names, [](const File& f) { return extensionOf(f.name); });
        break;
    case FS_SORT_SIZE:
        sortInto<int64_t>(kept, names, [](const File& f) { return int64_t(f.size); });
        break;
    case FS_SORT_CREATION_TIME:
        sortInto<int64_t>(kept, names, [](const File& f) { return f.creationTime; });
        break;
    case FS_SORT_ACCESS_TIME:
        sortInto<int64_t>(kept, names, [](const File& f) { return f.accessTime; });
        break;
    // An order outside the enum leaves the listing empty.
    default:
        break;
    }
}

const char* FSSnapshot::getName(unsigned index)
{
    int32_t count = getCount();
    // The count check comes first, so an empty listing never indexes names.
    if (count <= 0 || index >= unsigned(count))
        return nullptr;
    return names[index].c_str();
}

int32_t FSSnapshot::getCount()
{
    return int32_t(names.size());
}

FSDirectory* FSSnapshot::clone()
{
    // Searches the folder again rather than copying names, so the clone reflects the folder as it
    // is now.
    return new (TRACKED("FSSnapshot::clone FSDirectory")) FSSnapshot(owner, searchPath, order);
}
