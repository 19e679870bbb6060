// The importer's sample data: its background picture and two pictures to
// import into the sample mission.
#pragma once

#include <filesystem>

// Writes RESOURCEDIR/background.tga and, under SAMPLEDIR, briefing.tga and
// briefing.bmp.
bool writeBriefingSamples(const std::filesystem::path& resourceDir, const std::filesystem::path& sampleDir);
