// The list of missions: every archive of the missions folder that carries the
// mission identifier and a 'head' entry, with its title and file name.
#pragma once

#include "briefimp/core/Importer.h"

void fillMissionList(Importer& importer);
// Tries one file; adds a record when it is a mission archive.
void addMissionFile(Importer& importer, const std::string& path, const std::string& fileName);
// True when at least one of 'head', 'mssn', 'utxt' was opened.
bool readMissionInfo(Archive& archive, MissionArchiveInfo& record);
// True when a title was read; `text` is left as it was otherwise.
bool readTitleText(ArchiveEntry& entry, std::string& text);
