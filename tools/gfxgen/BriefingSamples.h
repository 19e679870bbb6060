// The importer's sample data: its background picture, two pictures to import
// and the entries of a small mission archive to import them into.
#pragma once

#include <filesystem>

// Writes RESOURCEDIR/background.tga and, under SAMPLEDIR, briefing.tga,
// briefing.bmp and the staged entries mission/TAG/default.
bool writeBriefingSamples(const std::filesystem::path& resourceDir, const std::filesystem::path& sampleDir);
