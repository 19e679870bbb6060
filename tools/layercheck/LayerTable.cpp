/*
 * Reads a layer table and checks the quoted includes of the sources below a root against it.
 * readLayerTable turns each line into words and fills the table's reach sets, path prefixes,
 * folder lists and allowances, adding one message for each bad line. checkLayers walks the checked
 * folders and gives each source file, and each include it resolves, the layer of its longest
 * matching prefix. It reports any include whose layer lies outside the includer's reach, unless an
 * allowance names that exact pair. It then reports file prefixes and allowances that matched
 * nothing.
 */
#include "LayerTable.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> words(const std::string& line)
{
    // Everything from the first '#' on is cut before splitting on blanks, so "layer a # b" gives
    // {"layer", "a"}, and a line holding only a comment gives no words.
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// The layer of the longest prefix that starts the path; empty if none does.
std::string layerOf(const LayerTable& table, const std::string& path)
{
    std::string best, layer;
    for (const auto& [prefix, name] : table.places) {
        // This is a plain string prefix, not a folder match. With places "src/" to core and
        // "src/ui/" to ui, the path "src/ui/a.h" gets ui because the longer prefix wins.
        if (path.compare(0, prefix.size(), prefix) == 0 && prefix.size() > best.size()) {
            best = prefix;
            layer = name;
        }
    }
    return layer;
}

// The name of a quoted include on the line, as written; empty on any other line.
std::string quotedInclude(const std::string& line)
{
    // Blanks may stand around '#' and before the quote, so `  #  include "a/b.h"` gives a/b.h.
    // Angle-bracket includes and an unclosed quote give an empty name.
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return std::string();
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
        return std::string();
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || line[at] != '"')
        return std::string();
    const size_t end = line.find('"', at + 1);
    return end == std::string::npos ? std::string() : line.substr(at + 1, end - at - 1);
}

bool isSource(const fs::path& path)
{
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".hpp" || extension == ".cpp" || extension == ".c";
}

std::string relativeTo(const fs::path& root, const fs::path& path)
{
    return path.lexically_normal().lexically_relative(root.lexically_normal()).generic_string();
}

// The file a quoted include names, as a path below root; empty when it is
// none of ours (a generated or a system header).
std::string resolve(const fs::path& root, const LayerTable& table, const std::string& file, const std::string& include)
{
    // The root comes first, then the includer's own folder, then each search folder in table
    // order. The first regular file found wins, and the error code keeps a bad path from throwing.
    std::vector<fs::path> candidates{root / include, root / fs::path(file).parent_path() / include};
    for (const std::string& folder : table.includeFolders)
        candidates.push_back(root / folder / include);
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error))
            return relativeTo(root, candidate);
    }
    return std::string();
}

} // namespace

LayerTable readLayerTable(std::istream& in, std::vector<std::string>& errors)
{
    LayerTable table;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::vector<std::string> w = words(line);
        if (w.empty())
            continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        // The accepted forms are "layer NAME" and "layer NAME : LOWER...". Anything else, such as
        // "layer a b", falls through to the error branch.
        if (w[0] == "layer" && w.size() >= 2 && (w.size() == 2 || w[2] == ":")) {
            if (table.reach.count(w[1])) {
                errors.push_back(where + "layer " + w[1] + " named twice");
                continue;
            }
            // A layer reaches itself, and each lower layer adds its whole reach, so reach is
            // transitive. This is why a lower layer must be named on an earlier line; a layer
            // naming itself is refused too, since its own entry already exists by then.
            std::set<std::string>& reach = table.reach[w[1]];
            reach.insert(w[1]);
            for (size_t i = 3; i < w.size(); ++i) {
                auto lower = table.reach.find(w[i]);
                if (lower == table.reach.end() || lower->first == w[1])
                    errors.push_back(where + "layer " + w[i] + " must be named before " + w[1]);
                else
                    reach.insert(lower->second.begin(), lower->second.end());
            }
        } else if (w[0] == "place" && w.size() == 3) {
            if (!table.reach.count(w[2]))
                errors.push_back(where + "no layer " + w[2]);
            else if (!table.places.emplace(w[1], w[2]).second)
                errors.push_back(where + w[1] + " placed twice");
        } else if ((w[0] == "check" || w[0] == "search") && w.size() >= 2) {
            // Repeated check and search lines add their folders in order.
            auto& list = w[0] == "check" ? table.checked : table.includeFolders;
            list.insert(list.end(), w.begin() + 1, w.end());
        } else if (w[0] == "allow" && w.size() == 3) {
            table.allowed.emplace(w[1], w[2]);
        } else {
            errors.push_back(where + "not a layer, place, check, search or allow line");
        }
    }
    return table;
}

std::vector<std::string> checkLayers(const fs::path& root, const LayerTable& table)
{
    std::vector<std::string> files;
    for (const std::string& folder : table.checked) {
        std::error_code error;
        // A missing or unreadable folder sets the error and ends that folder's walk without a
        // message.
        for (fs::recursive_directory_iterator it(root / folder, error), end; !error && it != end; it.increment(error)) {
            if (it->is_regular_file() && isSource(it->path()))
                files.push_back(relativeTo(root, it->path()));
        }
    }
    // Sorting gives the same fault order whatever order the directory walk returns.
    std::sort(files.begin(), files.end());

    std::vector<std::string> faults;
    std::set<std::pair<std::string, std::string>> allowedSeen;
    std::set<std::string> prefixesUsed;
    for (const std::string& file : files) {
        const std::string from = layerOf(table, file);
        if (from.empty()) {
            faults.push_back(file + ": in no layer of the table");
            continue;
        }
        // Every matching prefix is marked used, not only the longest one.
        for (const auto& [prefix, layer] : table.places) {
            if (file.compare(0, prefix.size(), prefix) == 0)
                prefixesUsed.insert(prefix);
        }
        std::ifstream in(root / file);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            const std::string include = quotedInclude(line);
            const std::string target = include.empty() ? std::string() : resolve(root, table, file, include);
            if (target.empty())
                continue;
            const std::string to = layerOf(table, target);
            // Includes whose target lies in no layer are ignored.
            if (to.empty() || table.reach.at(from).count(to))
                continue;
            // An allowance must match both relative paths exactly.
            if (table.allowed.count({file, target})) {
                allowedSeen.emplace(file, target);
                continue;
            }
            faults.push_back(file + ":" + std::to_string(number) + ": includes " + target + ", but layer " + from +
                             " may not include layer " + to);
        }
    }
    // Only prefixes without a trailing slash are checked. Such a prefix counts as live if it
    // matched a checked file or names an existing path below the root.
    for (const auto& [prefix, layer] : table.places) {
        std::error_code error;
        // A layer's folder may wait for its first file; a file prefix is stale.
        if (prefix.back() != '/' && !prefixesUsed.count(prefix) && !fs::exists(root / prefix, error))
            faults.push_back("place " + prefix + ": names no file");
    }
    for (const auto& pair : table.allowed) {
        if (!allowedSeen.count(pair))
            faults.push_back("allow " + pair.first + " " + pair.second + ": no such upward include; remove the line");
    }
    return faults;
}
