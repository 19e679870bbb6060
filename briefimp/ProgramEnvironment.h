// What both forms of the program take from the system: the program's folder,
// the addon key's text values and the folder search.
#pragma once

#include "briefimp/core/ImporterHost.h"

#include <string>
#include <vector>

// The folder that holds the program file ("" when unknown).
std::string programFolder();
// A text value of "Software\Trovik\ZK3Addon" (class "DATA", made when missing);
// "" when missing, not text, or longer than 259 bytes (then with a log line).
std::string readAddonSetting(const std::string& name);
bool listFolderEntries(const std::string& pattern, std::vector<FolderEntry>& found);
