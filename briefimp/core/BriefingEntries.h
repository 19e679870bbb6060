// The briefing picture inside a mission archive: the image entry 'imag'
// "noway" (20-byte header, then ARGB4444 pixels) and the mission entry 'mssn'
// whose image name field names it; showing, saving and deleting it.
#pragma once

#include "briefimp/core/Importer.h"

#include <cstdint>

constexpr uint32_t imageTag = makeArchiveTag('i', 'm', 'a', 'g');
constexpr uint32_t missionTag = makeArchiveTag('m', 's', 's', 'n');
constexpr uint32_t headTag = makeArchiveTag('h', 'e', 'a', 'd');
constexpr uint32_t userTextTag = makeArchiveTag('u', 't', 'x', 't');
constexpr char briefingImageName[] = "noway";
constexpr uint32_t imageEntryHeaderSize = 20;

// Each channel keeps its top four bits.
uint16_t toEntryPixel(uint32_t pixel);
// Each four-bit value n becomes n * 17.
uint32_t fromEntryPixel(uint16_t value);

// True when 'imag' "noway" was created and written in full.
bool writeBriefingImage(Archive& archive, const BriefImage& working);
// True when 'mssn' was created and both blocks written in full.
bool writeMissionEntry(Archive& archive, const MissionArchiveInfo& record);

// Reads the stored picture into the working image; false (and a transparent
// working image) when there is none to show.
bool loadBriefingImage(Importer& importer, const MissionArchiveInfo& record);
void showBriefingImage(Importer& importer, const MissionArchiveInfo& record);
void saveBriefingImage(Importer& importer, MissionArchiveInfo& record);
void deleteBriefingImage(Importer& importer, MissionArchiveInfo& record);
