/*
 * Writes the map header field by field and the thumbnail buffer pixel by pixel into the 'head' and
 * 'shot' entries. readMapHeader reads the same fields in the same order and stops at the first one
 * the entry lacks.
 */
#include "game/savegame/MapHeader.h"

#include "functional/fs/EntryReader.h"
#include "functional/fs/EntryWriter.h"
#include "game/savegame/SaveEntries.h"

uint32_t thumbnailBuffer[thumbnailWidth * thumbnailHeight] = {};

void writeMapHeader(EntryWriter& out, const MapHeader& header)
{
    out.u32(header.version);
    out.text(header.playerName, MapHeader::PlayerNameSize);
    out.text(header.mapName, MapHeader::MapNameSize);
    out.u32(header.partyValue);
    out.u32(header.tribeValue);
    out.u32(header.saveTime);
}

bool readMapHeader(EntryReader& in, MapHeader& header)
{
    return in.u32(header.version) && in.text(header.playerName, MapHeader::PlayerNameSize)
        && in.text(header.mapName, MapHeader::MapNameSize) && in.u32(header.partyValue) && in.u32(header.tribeValue)
        && in.u32(header.saveTime);
}

// c.header is dereferenced unchecked; the save table's withHeader condition keeps this row from
// running when no header is given.
bool writeHeadEntry(SaveContext& c, ArchiveEntryWriter* writer)
{
    EntryWriter out(writer);
    writeMapHeader(out, *c.header);
    return out.flush();
}

bool writeShotEntry(SaveContext&, ArchiveEntryWriter* writer)
{
    EntryWriter out(writer);
    for (uint32_t pixel : thumbnailBuffer)
        out.u32(pixel);
    return out.flush();
}
