// The layer table of the sources and the check that no quoted include runs
// from a lower layer into a higher one.
#pragma once

#include <filesystem>
#include <istream>
#include <map>
#include <set>
#include <string>
#include <vector>

struct LayerTable {
    // Each layer with every layer it may include, its own and those below.
    std::map<std::string, std::set<std::string>> reach;
    // Path prefix (a folder with its slash, or the start of a file name) to layer.
    std::map<std::string, std::string> places;
    // Folders whose files are checked.
    std::vector<std::string> checked;
    // Folders besides the root that quoted includes are looked up in.
    std::vector<std::string> includeFolders;
    // Upward includes tolerated for now: including file, included file.
    std::set<std::pair<std::string, std::string>> allowed;
};

// Lines of the table, '#' starting a comment:
//   layer NAME [: LOWER...]      LOWER layers and what they reach
//   place PREFIX LAYER           files whose path starts with PREFIX
//   check FOLDER...              folders whose files are read
//   search FOLDER...             folders quoted includes are also found in
//   allow FILE INCLUDE           an upward include that stays for now
// Appends one message per faulty line to errors.
LayerTable readLayerTable(std::istream& in, std::vector<std::string>& errors);

// Every fault of the sources below root against the table, one line each:
// an upward include ("file:line: ..."), a checked file without a layer, and
// a place or an allowance that names nothing.
std::vector<std::string> checkLayers(const std::filesystem::path& root, const LayerTable& table);
