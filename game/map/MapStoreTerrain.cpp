// Terrain entry, road layer and the "maps"/"fow" entries of the map store.
#include "game/map/MapStore.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "game/map/ObjectManager.h"
#include "functional/fs/EntryReader.h"
#include "functional/fs/EntryWriter.h"
#include "functional/fs/LittleEndian.h"
#include "game/map/TerrainConditions.h"
#include "zk3archive/Archive.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Sizes of the records of the terrain entry and of "maps"/"fow".
constexpr uint32_t AttributeRecordSize = 4;
// A cell record is two bytes, variant then height. An attribute record is the marker byte plus
// three more bytes, so reading one takes AttributeRecordSize - CellRecordSize further bytes after
// the cell record already taken.
constexpr uint32_t CellRecordSize = 2;
// Raw terrain stores one little-endian 32-bit word for every cell of the full map, whatever width
// and height the section names.
constexpr uint32_t RawTerrainSize = MapStore::CellCount * 4;
constexpr uint32_t AreaAmountsSize = MapStore::AreaCount;
// Files older than VersionTwoByteAmounts store two bytes per area. load keeps only the first byte
// of each pair.
constexpr uint32_t OldAreaAmountsSize = MapStore::AreaCount * 2;
constexpr uint32_t ExploredSize = MapStore::CellCount;

// Each section starts with one of these 32-bit tags before its body. SectionEnd has no body and
// stops reading.
constexpr uint32_t SectionEnd = 0;
constexpr uint32_t SectionRawTerrain = 1;
constexpr uint32_t SectionFeatures = 2;
constexpr uint32_t SectionCellsV3 = 3;
constexpr uint32_t SectionCellsV4 = 4;

// Feature blocks are pairs of an op byte and an argument byte. OpSkip leaves arg cells at zero,
// and any op other than OpEnd and OpSkip writes one road cell whose low byte is arg.
constexpr uint8_t AttributeMarker = 0xFF;
constexpr uint8_t OpEnd = 0x00;
constexpr uint8_t OpSkip = 0x01;
constexpr uint8_t OpRoad = 0x02;

constexpr uint32_t MapsTag = makeArchiveTag('m', 'a', 'p', 's');
constexpr uint32_t FowTag = 0x00666F77;
constexpr uint32_t VersionTwoByteAmounts = 0x2003;
constexpr uint32_t VersionNextIds = 0x2002;

bool isRoadWord(uint32_t word)
{
    // A road word has RoadFeatureTag in its upper 16 bits and the road byte in its lower bits, as
    // unpackFeatureBlock builds it.
    return (word >> 16) == RoadFeatureTag;
}

// Unpacks at most 256 cells and never reads beyond size bytes; a road op whose
// argument is missing reads it as 0, as the end byte after the data would give.
void unpackFeatureBlock(const uint8_t* data, size_t size, uint32_t out[256])
{
    // Cells past the last op, and cells that are skipped, stay 0.
    std::memset(out, 0, 256 * sizeof(uint32_t));
    uint32_t cell = 0;
    // Example: the bytes 01 02 02 05 00 leave cells 0 and 1 at 0, set cell 2 to RoadFeatureTag <<
    // 16 | 5, and then stop at the end byte. A skip that passes cell 255 also ends the loop.
    for (size_t i = 0; i < size && cell < 256; i += 2) {
        const uint8_t op = data[i];
        const uint8_t arg = i + 1 < size ? data[i + 1] : 0;
        if (op == OpEnd)
            break;
        if (op == OpSkip)
            cell += arg;
        else
            out[cell++] = RoadFeatureTag << 16 | arg;
    }
}

// The one word of cell that unpackFeatureBlock would give, walking only the
// ops before it: road clearing reads and rewrites single cells many times.
uint32_t featureWordAt(const uint8_t* data, size_t size, uint32_t cell)
{
    uint32_t at = 0;
    // The test at <= cell stops the walk once a skip passes the wanted cell. That cell then lies
    // inside the skipped run, so the result is 0.
    for (size_t i = 0; i < size && at <= cell; i += 2) {
        const uint8_t op = data[i];
        const uint8_t arg = i + 1 < size ? data[i + 1] : 0;
        if (op == OpEnd)
            break;
        if (op == OpSkip)
            at += arg;
        else if (at++ == cell)
            return RoadFeatureTag << 16 | arg;
    }
    return 0;
}

// Returns the packed length including the end byte; at most MaxFeatureBlockSize.
uint32_t packFeatureBlock(const uint32_t words[256], uint8_t out[MaxFeatureBlockSize])
{
    // last is the index of the previous road cell, or -1 before the first one, so each gap of
    // non-road cells becomes one skip op.
    uint32_t length = 0;
    int last = -1;
    for (int i = 0; i < 256; ++i) {
        if (!isRoadWord(words[i]))
            continue;
        // Example: roads at cells 0 and 3 give 02 a, 01 02, 02 b, 00, which is seven bytes. A road
        // at cell 0 needs no skip because last is -1. A gap is at most 255 cells, so the skip
        // count always fits in a byte.
        if (last != i - 1) {
            out[length++] = OpSkip;
            out[length++] = uint8_t(i - last - 1);
        }
        out[length++] = OpRoad;
        out[length++] = uint8_t(words[i]);
        last = i;
    }
    // With no road at all, the block is the end byte alone, length 1, and callers treat that as no
    // block.
    out[length++] = OpEnd;
    return length;
}

// The caller owns the copy and frees it with _deallocate, as the ReadTerrain destructor and
// compressFeatureInfo do.
uint8_t* copyToTrackedHeap(const uint8_t* data, uint32_t size)
{
    auto* block = static_cast<uint8_t*>(_allocate(size, __FILE__, __LINE__));
    if (!block)
        throw NoMoreMemoryException();
    std::memcpy(block, data, size);
    return block;
}

// Logs why a terrain entry is rejected and gives false, so a failing read can simply return
// refuse(...).
bool refuse(const char* what)
{
    logPrintf("4000 .mapstore: Error: Damaged terrain entry: %s; the map is left unchanged.\n", what);
    return false;
}

bool areaOfCellHasRoad(const std::array<uint32_t, 256>& words, uint32_t x, uint32_t y)
{
    // Example: cell (21, 35) is column 5, row 3 inside its 16 by 16 area, so it uses word 53.
    return isRoadWord(words[(y & 15) * 16 + (x & 15)]);
}

// The rest of an entry from where it stands, read as EntryReader reads it:
// piece after piece until a read gives nothing.
std::vector<uint8_t> remainingBytes(ArchiveEntry* entry)
{
    constexpr uint32_t Piece = 65536;
    std::vector<uint8_t> bytes;
    for (;;) {
        const size_t had = bytes.size();
        bytes.resize(had + Piece);
        uint32_t got = 0;
        // A failed read, an empty piece, or a count larger than asked each end the loop. The
        // unfilled tail of the last piece is dropped.
        if (!entry->read(Piece, bytes.data() + had, &got) || got == 0 || got > Piece) {
            bytes.resize(had);
            return bytes;
        }
        bytes.resize(had + got);
    }
}

// Little-endian reads from bytes in memory; a read that would pass the end fails.
struct ByteReader {
    const uint8_t* at;
    const uint8_t* end;
    // Gives a pointer to the next size bytes and moves past them, or gives null without moving
    // when fewer bytes remain.
    const uint8_t* take(size_t size)
    {
        if (size_t(end - at) < size)
            return nullptr;
        const uint8_t* piece = at;
        at += size;
        return piece;
    }
    // v is left untouched when fewer than four bytes remain.
    bool u32(uint32_t& v)
    {
        const uint8_t* piece = take(4);
        if (piece)
            v = readLE32(std::span<const uint8_t>(piece, 4), 0);
        return piece != nullptr;
    }
};

} // namespace

// A terrain entry read whole: its bytes, the words and blocks they give, and
// the size when the entry names one.
struct MapStore::ReadTerrain {
    // Only checkTerrainForLoad fills bytes, so that loadTerrain can compare them with the entry it
    // is given.
    std::vector<uint8_t> bytes;
    bool sized = false;
    uint32_t width = 0;
    uint32_t height = 0;
    // One word per cell of the full map, zero until a terrain section sets it.
    std::vector<uint32_t> words = std::vector<uint32_t>(CellCount, 0);
    // Owned packed feature blocks, one per area, null for an area without roads. loadTerrain takes
    // them over and nulls them here.
    std::array<uint8_t*, AreaCount> blocks {};

    ReadTerrain() = default;
    ReadTerrain(const ReadTerrain&) = delete;
    ReadTerrain& operator=(const ReadTerrain&) = delete;
    // Frees only the blocks still owned here, so blocks already handed to the map store are left
    // alone.
    ~ReadTerrain()
    {
        for (uint8_t* block : blocks)
            if (block)
                _deallocate(block);
    }

    // False (logged) for a damaged entry.
    bool read(const std::vector<uint8_t>& entry);
};

bool MapStore::ReadTerrain::read(const std::vector<uint8_t>& entry)
{
    ByteReader in { entry.data(), entry.data() + entry.size() };
    // Reads a width and a height, each from 1 to MapSize. On failure, sized, width and height keep
    // their earlier values.
    auto readSize = [&]() {
        uint32_t w = 0, h = 0;
        if (!in.u32(w) || !in.u32(h))
            return false;
        if (w < 1 || w > uint32_t(MapSize) || h < 1 || h > uint32_t(MapSize))
            return false;
        sized = true;
        width = w;
        height = h;
        return true;
    };

    for (;;) {
        uint32_t tag = 0;
        if (!in.u32(tag))
            return refuse("it ends before its end mark");
        if (tag == SectionEnd)
            break;
        if (tag == SectionRawTerrain) {
            if (!readSize())
                return refuse("bad map size");
            const uint8_t* raw = in.take(RawTerrainSize);
            if (!raw)
                return refuse("terrain words cut short");
            // Raw words replace the whole map, including any road bits set by an earlier features
            // section.
            for (uint32_t i = 0; i < CellCount; ++i)
                words[i] = readLE32(std::span<const uint8_t>(raw, RawTerrainSize), 4 * i);
        } else if (tag == SectionFeatures) {
            for (uint32_t area = 0; area < AreaCount; ++area) {
                uint32_t length = 0;
                if (!in.u32(length))
                    return refuse("feature blocks cut short");
                // A repeated features section frees the earlier blocks area by area, so none of
                // them leaks.
                if (blocks[area]) {
                    _deallocate(blocks[area]);
                    blocks[area] = nullptr;
                }
                // Length 0 marks an area without a block, and its pointer stays null.
                if (length == 0)
                    continue;
                if (length > MaxFeatureBlockSize)
                    return refuse("feature block too long");
                const uint8_t* stored = in.take(length);
                if (!stored)
                    return refuse("feature block cut short");
                // Kept in packed form of our own making, so saving it again
                // always gives a block that reads back the same.
                uint32_t unpacked[256];
                unpackFeatureBlock(stored, length, unpacked);
                uint8_t packed[MaxFeatureBlockSize];
                const uint32_t packedLength = packFeatureBlock(unpacked, packed);
                // A block that packs to just its end byte holds no road and is not kept.
                if (packedLength > 1)
                    blocks[area] = copyToTrackedHeap(packed, packedLength);
            }
            // Runs after every area's block has been read. It sets the Road bit of each cell whose
            // feature word is a road and clears the bit otherwise.
            for (uint32_t area = 0; area < AreaCount; ++area) {
                std::array<uint32_t, 256> unpacked {};
                if (blocks[area])
                    unpackFeatureBlock(blocks[area], MaxFeatureBlockSize, unpacked.data());
                // Area a covers the columns from (a & 15) * 16 and the rows from (a >> 4) * 16.
                // For example, area 0x23 starts at x 48, y 32.
                const uint32_t x0 = (area & 15) * 16;
                const uint32_t y0 = area & 0xF0;
                for (uint32_t y = y0; y < y0 + 16; ++y)
                    for (uint32_t x = x0; x < x0 + 16; ++x) {
                        uint32_t& word = words[y * MapSize + x];
                        word = areaOfCellHasRoad(unpacked, x, y) ? word | TerrainBits::Road : word & ~TerrainBits::Road;
                    }
            }
        } else if (tag == SectionCellsV3 || tag == SectionCellsV4) {
            if (!readSize())
                return refuse("bad map size");
            // Version 3 sections add 0x100 to every attribute, including the one in effect before
            // the first marker.
            const uint32_t typeCarry = tag == SectionCellsV3 ? 0x100 : 0;
            uint32_t attribute = typeCarry;
            for (uint32_t y = 0; y < height; ++y) {
                for (uint32_t x = 0; x < width; ++x) {
                    const uint8_t* cell = in.take(CellRecordSize);
                    if (!cell)
                        return refuse("cells cut short");
                    // An attribute record sets the attribute for this cell and every following
                    // cell until the next record. The real cell record comes right after it.
                    if (cell[0] == AttributeMarker) {
                        const uint8_t* rest = in.take(AttributeRecordSize - CellRecordSize);
                        if (!rest)
                            return refuse("cells cut short");
                        // Byte 1 of the record goes to bits 20 and up, and the low four bits of
                        // byte 2 go to bits 8 to 11. saveTerrain writes the isle and the type into
                        // these two bytes. The record's last byte is ignored.
                        attribute = (uint32_t(cell[1]) << 20 | uint32_t(rest[0] & 0x0F) << 8) + typeCarry;
                        cell = in.take(CellRecordSize);
                        if (!cell)
                            return refuse("cells cut short");
                    }
                    // Cells outside width and height keep their earlier words, and rows step by
                    // MapSize, not by width.
                    words[y * MapSize + x] = uint32_t(cell[0]) | uint32_t(cell[1]) << 12 | attribute;
                }
            }
        }
        // Any other tag has no body: the next four bytes are the next tag.
    }

    return true;
}

// Writes one cells section of width by height cells, then a features section, then the end tag,
// which is the layout ReadTerrain::read takes back. The result is that of the writer's flush.
bool MapStore::saveTerrain(ArchiveEntryWriter* writer)
{
    TraceScope scope("MapStore::saveTerrain");
    if (!writer)
        return false;
    EntryWriter out(writer);
    out.u32(SectionCellsV4);
    out.u32(width);
    out.u32(height);
    // Starting at 0 matches the reader's starting attribute for version 4, so leading cells of
    // type 0 and isle 0 need no attribute record.
    uint32_t lastType = 0;
    uint32_t lastIsle = 0;
    uint32_t clamped = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t word = terrain[y * MapSize + x];
            const uint32_t type = terrainType(word);
            const uint32_t isle = terrainIsle(word);
            if (type != lastType || isle != lastIsle) {
                out.u8(AttributeMarker);
                out.u8(uint8_t(isle));
                out.u8(uint8_t(type));
                out.u8(0);
                lastType = type;
                lastIsle = isle;
            }
            uint8_t variant = uint8_t(terrainVariant(word));
            // A leading 0xFF would read back as an attribute record.
            if (variant == AttributeMarker) {
                variant = AttributeMarker - 1;
                ++clamped;
            }
            out.u8(variant);
            out.u8(uint8_t(terrainHeight(word)));
        }
    }
    if (clamped > 0)
        logPrintf("4000 .mapstore: Warning: %u cells with variant 255 saved with variant 254.\n", clamped);
    out.u32(SectionFeatures);
    for (uint32_t area = 0; area < AreaCount; ++area) {
        const uint8_t* block = featureBlocks[area];
        if (!block) {
            out.u32(0);
            continue;
        }
        // The stored length stops before the end byte. Reading it back still works because
        // unpackFeatureBlock stops at the end of the data and the reader packs the block anew.
        uint32_t length = 0;
        while (block[length] != OpEnd)
            length += 2;
        out.u32(length);
        out.bytes(block, length);
    }
    out.u32(SectionEnd);
    return out.flush();
}

// Reads the rest of the entry and checks only that it parses. Nothing in the map store changes.
bool MapStore::checkTerrain(ArchiveEntry* entry)
{
    TraceScope scope("MapStore::checkTerrain");
    if (!entry)
        return false;
    ReadTerrain terrain;
    return terrain.read(remainingBytes(entry));
}

// Keeps the parsed entry in checkedTerrain so that a following loadTerrain of the same bytes need
// not parse them again. Any earlier cached result is dropped first, even when this check fails.
bool MapStore::checkTerrainForLoad(ArchiveEntry* entry)
{
    TraceScope scope("MapStore::checkTerrain");
    checkedTerrain.reset();
    if (!entry)
        return false;
    auto terrain = std::make_shared<ReadTerrain>();
    terrain->bytes = remainingBytes(entry);
    if (!terrain->read(terrain->bytes))
        return false;
    checkedTerrain = std::move(terrain);
    return true;
}

bool MapStore::loadTerrain(ArchiveEntry* entry, int /*unused*/)
{
    TraceScope scope("MapStore::loadTerrain");
    // Moving the cache out means it serves at most one load, and it is dropped even when this load
    // fails.
    std::shared_ptr<ReadTerrain> read = std::move(checkedTerrain);
    if (!entry)
        return false;
    const std::vector<uint8_t> bytes = remainingBytes(entry);
    // The cached parse is used only when the entry's remaining bytes equal the bytes it was made
    // from. Otherwise the entry is parsed again.
    if (!read || read->bytes != bytes) {
        read = std::make_shared<ReadTerrain>();
        if (!read->read(bytes))
            return false;
    }

    // Nothing in the map store has changed until the entry has parsed whole.
    emptyCells();
    if (read->sized) {
        width = read->width;
        height = read->height;
    }
    std::copy(read->words.begin(), read->words.end(), terrain.begin());
    featureBlocks = read->blocks;
    // The map store now owns the blocks, and nulling them here stops the ReadTerrain destructor
    // from freeing them.
    read->blocks.fill(nullptr);

    // A water cell flattens itself and the cells right, below and below right
    // of it: a cell is flattened when it or its left, upper or upper left
    // neighbour is water. Heights do not change what is water.
    std::vector<uint8_t> wetAbove(width + 1, 0), wet(width + 1, 0);
    // wet[x + 1] holds cell x, so wet[0] and wetAbove[0] stay 0 as a dry column left of the map,
    // and wetAbove starts as a dry row above it. Example: water only at (3, 5) clears the heights
    // of (3, 5), (4, 5), (3, 6) and (4, 6).
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t* words = &terrain[y * MapSize];
        for (uint32_t x = 0; x < width; ++x)
            wet[x + 1] = (terrainTypeConditions[terrainType(words[x])] & TerrainCondition::Water) != 0;
        for (uint32_t x = 0; x < width; ++x)
            if (wet[x + 1] | wet[x] | wetAbove[x + 1] | wetAbove[x])
                words[x] &= ~TerrainBits::HeightMask;
        // The swap reuses this row's flags as the next row's upper row. Every wet[x + 1] is
        // rewritten before it is read.
        std::swap(wet, wetAbove);
    }
    // Runs on the flattened words, and it reads terrain types only, not heights.
    fixCoastline();
    ++changeCount;
    return true;
}

bool MapStore::isLandAt(Point<int> cell) const
{
    return isInside(cell) && (terrainTypeConditions[terrainType(terrain[cellIndex(cell)])] & TerrainCondition::Land);
}

void MapStore::fixCoastline()
{
    // Whether each cell is land, with a border of water around the map; a
    // filled corner turns land at once for the cells after it, as it did
    // when each cell asked the terrain.
    const int w = int(width), h = int(height), stride = w + 2;
    // Map row y is row y + 1 here and map column x is column x + 1, so every neighbour read below
    // stays inside the vector.
    std::vector<uint8_t> land(size_t(stride) * size_t(h + 2), 0);
    auto isLand = [](uint32_t word) { return (terrainTypeConditions[terrainType(word)] & TerrainCondition::Land) != 0; };
    for (int y = 0; y < h; ++y) {
        uint8_t* row = &land[size_t(y + 1) * size_t(stride) + 1];
        const uint32_t* words = &terrain[size_t(y) * MapSize];
        for (int x = 0; x < w; ++x)
            row[x] = isLand(words[x]);
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* row = &land[size_t(y + 1) * size_t(stride) + 1];
        const uint8_t* above = row - stride;
        const uint8_t* below = row + stride;
        uint32_t* words = &terrain[size_t(y) * MapSize];
        for (int x = 0; x < w; ++x) {
            const bool n = above[x], s = below[x], e = row[x + 1], west = row[x - 1];
            // Both the corner and the shore need a land cell beside this one.
            if (!(n || s || e || west))
                continue;
            uint32_t& word = words[x];
            // A non-land cell is filled when it has two land neighbours at right angles but the
            // diagonal between them is not land. For example, with land to the north and east and
            // none to the north-east, the cell takes type 2 and keeps its upper 12 bits.
            if (!row[x]) {
                const bool ne = above[x + 1], nw = above[x - 1], se = below[x + 1], sw = below[x - 1];
                if ((n && e && !ne) || (n && west && !nw) || (west && s && !sw) || (s && e && !se)) {
                    word = (word & 0xFFF00000) | (2u << TerrainBits::TypeShift);
                    // Updating row[x] lets later cells on this row and on the next row see the
                    // filled cell when they test their neighbours.
                    row[x] = isLand(word);
                }
            }
            // A cell that is water after the corner step and has a land neighbour gets the Shore
            // bit, after its top four bits are cleared.
            if (terrainTypeConditions[terrainType(word)] & TerrainCondition::Water)
                word = (word & 0x0FFFFFFF) | TerrainBits::Shore;
        }
    }
}

// An index past the last area, or an area without a block, gives 256 zero words.
void MapStore::decompressFeatureInfo(uint32_t area, uint32_t out[256]) const
{
    TraceScope scope("MapStore::decompressFeatureInfo");
    if (area >= AreaCount || !featureBlocks[area]) {
        std::memset(out, 0, 256 * sizeof(uint32_t));
        return;
    }
    // Blocks in memory are always our own packing, ended within 513 bytes.
    unpackFeatureBlock(featureBlocks[area], MaxFeatureBlockSize, out);
}

// Packs all 256 words anew. An area with no roads is stored as a null block.
void MapStore::compressFeatureInfo(uint32_t area, const uint32_t words[256])
{
    TraceScope scope("MapStore::compressFeatureInfo");
    if (area >= AreaCount)
        return;
    uint8_t packed[MaxFeatureBlockSize];
    const uint32_t length = packFeatureBlock(words, packed);
    uint8_t* block = length > 1 ? copyToTrackedHeap(packed, length) : nullptr;
    // The old block is freed only after the new one is allocated, so a failed allocation leaves
    // the area as it was.
    if (featureBlocks[area])
        _deallocate(featureBlocks[area]);
    featureBlocks[area] = block;
    ++changeCount;
}

void MapStore::setRoadAt(Point<int> cell, int32_t mask)
{
    if (!isInside(cell))
        return;
    const uint32_t area = areaIndex(cell);
    const uint32_t index = uint32_t((cell.y & 15) * 16 + (cell.x & 15));
    // Only the low 8 bits of mask are stored. For example, mask 0x1FF stores road byte 0xFF, and
    // mask 0 removes the road.
    const uint32_t value = mask == 0 ? 0 : (RoadFeatureTag << 16 | (uint32_t(mask) & 0xFF));
    // Blocks are kept in our own packed form, so an unchanged word would pack
    // to the same bytes; clearing the roads around every new site mostly is.
    if (featureWord(area, index) == value) {
        // The store counts this as a change even when the word was already equal.
        ++changeCount;
        return;
    }
    // Unpacks the area, changes one word and packs the whole area again.
    uint32_t words[256];
    decompressFeatureInfo(area, words);
    words[index] = value;
    compressFeatureInfo(area, words);
}

int32_t MapStore::getRoadAt(Point<int> cell) const
{
    if (!isInside(cell))
        return 0;
    const uint32_t word = featureWord(areaIndex(cell), uint32_t((cell.y & 15) * 16 + (cell.x & 15)));
    // Gives the road byte, 0 to 255, because packed blocks keep only one byte per road.
    return isRoadWord(word) ? int32_t(word & 0xFFFF) : 0;
}

uint32_t MapStore::featureWord(uint32_t area, uint32_t index) const
{
    if (area >= AreaCount || !featureBlocks[area])
        return 0;
    return featureWordAt(featureBlocks[area], MaxFeatureBlockSize, index);
}

// Example: area 0x23 with local point (5, 2) gives map cell (53, 34).
Point<int> MapStore::blockCellToMapCell(uint32_t area, Point<int> p)
{
    return { p.x + int((area & 15) * 16), p.y + int(area & 0xF0) };
}

// Writes the maps entry, then the exploration entry. A failure to create the exploration entry
// still returns true.
bool MapStore::save(Archive* archive, const char* name)
{
    TraceScope scope("MapStore::save");
    ArchiveEntryWriter* writer = nullptr;
    if (!archive || !archive->createEntry(MapsTag, name, &writer) || !writer)
        return false;
    EntryWriter maps(writer);
    // The layout is the kind count, then for each kind its id and one amount byte per area, then
    // one next-id word per manager. A manager without flag bit 1 gets 0.
    maps.u32(uint32_t(resourceMap.size()));
    for (const auto& [kind, amounts] : resourceMap) {
        maps.u32(uint32_t(kind));
        maps.bytes(amounts.data(), AreaAmountsSize);
    }
    for (ObjectManager* manager : managers) {
        const bool owned = manager && (manager->getInfo().flags & 1);
        maps.u32(owned ? static_cast<OwnedObjectManager*>(manager)->getNextId() : 0);
    }
    maps.flush();
    writer->release();

    writer = nullptr;
    if (archive->createEntry(FowTag, name, &writer) && writer) {
        EntryWriter fow(writer);
        fow.bytes(explored.data(), ExploredSize);
        fow.flush();
        writer->release();
    }
    return true;
}

bool MapStore::load(Archive* archive, const char* name, int /*unused*/, const uint32_t* version)
{
    TraceScope scope("MapStore::load");
    ArchiveEntry* entry = nullptr;
    if (!archive || !archive->openEntry(MapsTag, name, &entry) || !entry)
        return false;
    // With no version given, the file is read in the newest format: one byte per amount, with next
    // ids present.
    const uint32_t fileVersion = version ? *version : 0xFFFFFFFF;
    std::unique_ptr<ArchiveEntry, void (*)(ArchiveEntry*)> mapsEntry(entry, [](ArchiveEntry* e) { e->release(); });
    EntryReader in(entry);
    std::map<int32_t, std::array<uint8_t, 256>> resources;
    uint32_t count = 0;
    if (!in.u32(count)) {
        logPrintf("4000 .mapstore: Error: Damaged resource entry; nothing loaded.\n");
        return false;
    }
    // Older files store two bytes per area, and the first byte of each pair is kept.
    const bool twoByteAmounts = fileVersion < VersionTwoByteAmounts;
    // Each kind is read before it is kept, so a count beyond the data stops at the end.
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t kind = 0;
        uint8_t amounts[OldAreaAmountsSize];
        const uint32_t size = twoByteAmounts ? OldAreaAmountsSize : AreaAmountsSize;
        if (!in.u32(kind) || !in.bytes(amounts, size)) {
            logPrintf("4000 .mapstore: Error: Damaged resource entry; nothing loaded.\n");
            return false;
        }
        // A repeated kind overwrites the amounts read for it before.
        std::array<uint8_t, 256>& target = resources[int32_t(kind)];
        for (uint32_t a = 0; a < AreaCount; ++a)
            target[a] = twoByteAmounts ? amounts[2 * a] : amounts[a];
    }
    std::array<uint32_t, PlayerCount> nextIds {};
    const bool hasNextIds = fileVersion >= VersionNextIds;
    // Ids for PlayerCount managers are read only when the version has them. Otherwise the managers
    // keep their next ids.
    for (uint32_t p = 0; hasNextIds && p < PlayerCount; ++p) {
        if (!in.u32(nextIds[p])) {
            logPrintf("4000 .mapstore: Error: Damaged resource entry; nothing loaded.\n");
            return false;
        }
    }
    // Releases the maps entry before the exploration entry is opened.
    mapsEntry.reset();

    // The exploration is read and checked too before anything changes.
    std::vector<uint8_t> bytes;
    entry = nullptr;
    // A missing exploration entry is not an error. The resources are still replaced, and the
    // exploration stays as it was.
    if (archive->openEntry(FowTag, name, &entry) && entry) {
        std::unique_ptr<ArchiveEntry, void (*)(ArchiveEntry*)> fowEntry(entry, [](ArchiveEntry* e) { e->release(); });
        EntryReader fow(entry);
        bytes.resize(ExploredSize);
        if (!fow.bytes(bytes.data(), ExploredSize)) {
            logPrintf("4000 .mapstore: Error: Damaged exploration entry; nothing loaded.\n");
            return false;
        }
    }

    resourceMap = std::move(resources);
    // cellOwners is cleared on every successful load.
    cellOwners.clear();
    for (uint32_t p = 0; hasNextIds && p < PlayerCount; ++p)
        if (managers[p] && (managers[p]->getInfo().flags & 1))
            static_cast<OwnedObjectManager*>(managers[p])->setNextId(nextIds[p]);
    if (bytes.empty())
        return true;
    std::copy(bytes.begin(), bytes.end(), explored.begin());
    for (auto& counts : exploredCount)
        counts.fill(0);
    // exploredCount counts, for each area and each bit of the explored byte, how many cells have
    // that bit set, stopping at 255.
    for (uint32_t i = 0; i < CellCount; ++i) {
        // For i = y * 256 + x this gives (y / 16) * 16 + x / 16. For example, cell (21, 35) falls
        // in area 0x21.
        const uint32_t area = ((i >> 8) & 0xF0) | ((i & 0xFF) >> 4);
        for (uint32_t bit = 0; bit < 8; ++bit)
            if ((explored[i] >> bit & 1) && exploredCount[area][bit] < 255)
                ++exploredCount[area][bit];
    }
    return true;
}
