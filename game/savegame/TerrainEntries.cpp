// The map's own entries: the terrain 'terr' and the preview 'smpi' of a map.
#include "game/savegame/SaveEntries.h"

#include "functional/framework/TrackedHeap.h"
#include "functional/fs/EntryWriter.h"
#include "game/session/GameSession.h"
#include "game/map/Minimap.h"

#include <vector>

namespace {

constexpr uint32_t PreviewSize = 128;

} // namespace

bool writeTerrEntry(SaveContext& c, ArchiveEntryWriter* writer)
{
    return c.session.mapStore.saveTerrain(writer);
}

// A terrain that is refused gives no game at all.
bool readTerrEntry(LoadContext& c, ArchiveEntry* entry)
{
    return c.session.mapStore.loadTerrain(entry);
}

bool writeSmpiEntry(SaveContext& c, ArchiveEntryWriter* writer)
{
    EntryWriter out(writer);
    SurfaceDesc minimap;
    buildMinimapBitmap(&minimap, &c.session.mapStore);
    if (!minimap.pixels)
        return out.flush();
    // Zeroed first: a map too small to shrink leaves the buffer as it is.
    std::vector<uint32_t> preview(PreviewSize * PreviewSize, 0);
    shrinkImage(int(PreviewSize), int(PreviewSize), minimap.width, minimap.height, int(PreviewSize),
                static_cast<const uint32_t*>(minimap.pixels), preview.data());
    _deallocate(minimap.pixels);
    out.u32(PreviewSize);
    out.u32(PreviewSize);
    for (uint32_t pixel : preview)
        out.u32(pixel);
    return out.flush();
}
