/*
 * Loads named archive entries into reference-counted nodes and keeps them in one fixed table. A
 * load builds a 20-byte key from the tag and name, probes up to eight slots from the key's hash
 * slot, and on a miss opens the entry, lets the node read it and inserts the node, evicting
 * another when the window has no free slot. Images arrive raw or token-coded and end up as
 * ARGB4444 pictures; texts are read whole. Callers get pointers the table still owns, and stamp
 * what they use so insert can tell older nodes.
 */
#include "functional/render/DataCache.h"

#include "functional/framework/Log.h"
#include "functional/fs/LittleEndian.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "zk3archive/Archive.h"

#include <cstring>

// Advanced by stampDataCacheNode; insert treats a smaller stamp as an earlier use.
uint32_t dataCacheUseCounter = 0;

namespace {

constexpr uint32_t IMAGE_TAG = makeArchiveTag('i', 'm', 'a', 'g');
constexpr uint32_t TEXT_TAG = makeArchiveTag('t', 'e', 'x', 't');
// Probes visit up to eight slots, each 29 past the previous one, modulo the table size.
constexpr uint32_t PROBE_STEP = 29;
constexpr uint32_t PROBE_WINDOW = 8;
// A damaged header must not make us allocate gigabytes; real pictures are far smaller.
constexpr uint32_t MAX_IMAGE_PIXELS = 4096u * 4096u;
// Texts larger than 64 MiB are refused before anything is allocated.
constexpr uint32_t MAX_TEXT_SIZE = 64u << 20;

void* allocateOrThrow(uint32_t size, const char* owner) { return trackedAllocate(size, owner, __FILE__, __LINE__); }

// Measures the entry by seeking to its end and reading the position, then returns to the start, so
// a caller that had read further must seek again.
uint32_t entrySize(ArchiveEntry* entry)
{
    entry->seek(0, 2);
    uint32_t size = entry->tell();
    entry->seek(0, 0);
    return size;
}

} // namespace

// Names longer than 16 characters share the key of their first 16; shorter ones leave zeros after
// their last character, so no byte past the name's end is read.
void makeDataCacheKey(uint32_t tag, const char* name, uint8_t key[DATA_CACHE_KEY_SIZE])
{
    std::memset(key, 0, DATA_CACHE_KEY_SIZE);
    key[0] = uint8_t(tag);
    key[1] = uint8_t(tag >> 8);
    key[2] = uint8_t(tag >> 16);
    key[3] = uint8_t(tag >> 24);
    size_t length = strnlen(name, 16);
    std::memcpy(key + 4, name, length);
}

// A node starts with one reference, which passes to the table when it is inserted.
DataCacheNode::DataCacheNode(const uint8_t nodeKey[DATA_CACHE_KEY_SIZE]) { std::memcpy(key, nodeKey, DATA_CACHE_KEY_SIZE); }

// Deletion goes through the class's own operator delete, back to the tracked heap.
void DataCacheNode::release()
{
    if (--referenceCount == 0)
        delete this;
}

void* DataCacheNode::operator new(size_t size) { return allocateOrThrow(uint32_t(size), "DataCache::load DataCacheNode"); }
void DataCacheNode::operator delete(void* data) { _deallocate(data); }

// On success the caller keeps the node's creation reference; on failure or a throw that single
// reference is released, which deletes the node.
bool loadNodeReleasingEntry(DataCacheNode* node, ArchiveEntry* entry)
{
    bool loaded = false;
    try {
        loaded = node->load(entry);
    } catch (...) {
        entry->release();
        node->release();
        throw;
    }
    entry->release();
    if (!loaded)
        node->release();
    return loaded;
}

// A null node is skipped and the counter stays where it is.
void stampDataCacheNode(DataCacheNode* node)
{
    if (node)
        node->useStamp = dataCacheUseCounter++;
}

// Tokens up to 0x00FF copy the next token + 1 words straight out; a larger token copies earlier
// output, its high byte the distance and its low byte + 1 the length. A distance byte of 255 takes
// the distance from the next word, a length byte of 0xFF takes the length from the next two words,
// low word first. Example: 0x0001 AAAA BBBB writes AAAA BBBB, then 0x0203 copies four pixels from
// two back, giving AAAA BBBB AAAA BBBB AAAA BBBB.
bool decodeImageTokens(const uint16_t* words, size_t wordCount, uint16_t* pixels, size_t pixelCount)
{
    size_t in = 0;
    size_t out = 0;
    while (in < wordCount) {
        uint16_t token = words[in++];
        if (token <= 0x00FF) {
            size_t run = size_t(token) + 1;
            // Both limits are compared as remainders, so large counts cannot overflow a sum.
            if (run > wordCount - in || run > pixelCount - out)
                return false;
            std::memcpy(pixels + out, words + in, run * 2);
            in += run;
            out += run;
            continue;
        }
        size_t distance = token >> 8;
        size_t length = size_t(token & 0xFF) + 1;
        if (distance == 255) {
            if (in >= wordCount)
                return false;
            distance = words[in++];
        }
        if ((token & 0xFF) == 0xFF) {
            if (wordCount - in < 2)
                return false;
            length = size_t(words[in]) | size_t(words[in + 1]) << 16;
            in += 2;
        }
        // A zero distance, one reaching before the first pixel, or a copy past the end stops
        // decoding.
        if (distance == 0 || distance > out || length > pixelCount - out)
            return false;
        // Copied one pixel at a time: an overlapping copy repeats what it has just written.
        for (size_t i = 0; i < length; ++i, ++out)
            pixels[out] = pixels[out - distance];
    }
    return true;
}

ImageDataCacheNode::~ImageDataCacheNode() { _deallocate(surface.pixels); }

bool ImageDataCacheNode::load(ArchiveEntry* entry)
{
    uint8_t header[IMAGE_ENTRY_HEADER_SIZE];
    uint32_t got = 0;
    if (!entry->read(sizeof header, header, &got) || got != sizeof header)
        return false;
    uint32_t width = readLE16(header, 0);
    uint32_t height = readLE16(header, 2);
    uint32_t coding = readLE32(header, 4);
    // Width and height are at most 65535, so their product fits in 32 bits before the 4096 * 4096
    // check.
    if (width * height > MAX_IMAGE_PIXELS)
        return false;
    // Header bytes 8 to 15 are not read; the two signed offsets sit at 16 and 18.
    offsetX = int16_t(readLE16(header, 16));
    offsetY = int16_t(readLE16(header, 18));
    uint32_t pixelBytes = width * height * 2;
    auto* pixels = static_cast<uint16_t*>(allocateOrThrow(pixelBytes, "ImageDataCacheNode::load unsigned"));
    // Zeroed first, so pixels a short read or damaged stream never reach stay transparent.
    std::memset(pixels, 0, pixelBytes);
    surface = makeArgb4444Desc(int32_t(width), int32_t(height), pixels);

    // Any coding but 1 is taken as raw pixels, and a short read still counts as loaded.
    if (coding != 1) {
        entry->read(pixelBytes, pixels, &got);
        return true;
    }
    // entrySize rewinds the entry, hence the explicit seek past the header below.
    uint32_t size = entrySize(entry);
    uint32_t streamBytes = size > IMAGE_ENTRY_HEADER_SIZE ? size - uint32_t(IMAGE_ENTRY_HEADER_SIZE) : 0;
    auto* stream = static_cast<uint16_t*>(allocateOrThrow(streamBytes, "ImageDataCacheNode::load unsigned short[x]"));
    entry->seek(int32_t(IMAGE_ENTRY_HEADER_SIZE), 0);
    entry->read(streamBytes, stream, &got);
    // A damaged stream is logged but the node is kept with whatever was decoded.
    if (!decodeImageTokens(stream, got / 2, pixels, size_t(width) * height))
        logPrintf("3000 .datacache: Damaged pixel stream; the rest of the picture stays empty.\n");
    _deallocate(stream);
    return true;
}

TextDataCacheNode::~TextDataCacheNode() { _deallocate(data); }

bool TextDataCacheNode::load(ArchiveEntry* entry)
{
    uint32_t entryBytes = entrySize(entry);
    if (entryBytes > MAX_TEXT_SIZE)
        return false;
    data = static_cast<uint8_t*>(allocateOrThrow(entryBytes, "TextDataCacheNode::load char"));
    // size receives the byte count actually read; no terminating zero is added.
    entry->read(entryBytes, data, &size);
    return true;
}

// A slot count of 0 becomes 1 so homeSlot never divides by zero.
DataCache::DataCache(uint32_t slotCount) : capacity(slotCount ? slotCount : 1)
{
    slots = static_cast<DataCacheNode**>(allocateOrThrow(capacity * uint32_t(sizeof(DataCacheNode*)), "DataCache::DataCache DataCacheNode* [x]"));
    std::memset(slots, 0, capacity * sizeof(DataCacheNode*));
}

DataCache::~DataCache() { releaseStorage(); }

// Afterwards capacity 0 makes clear and getStatistics loop zero times, and null slots make load
// answer null.
void DataCache::releaseStorage()
{
    clear();
    _deallocate(slots);
    slots = nullptr;
    capacity = 0;
}

// The new archive gains a reference before the old one loses one, so passing the current archive
// again keeps it alive.
void DataCache::setArchive(Archive* newArchive)
{
    if (newArchive)
        newArchive->addRef();
    if (archive)
        archive->release();
    archive = newArchive;
}

// XORs the key's five little-endian 32-bit words and reduces the result modulo the table size.
uint32_t DataCache::homeSlot(const uint8_t key[DATA_CACHE_KEY_SIZE]) const
{
    uint32_t hash = 0;
    for (size_t i = 0; i < DATA_CACHE_KEY_SIZE; i += 4)
        hash ^= readLE32({key, DATA_CACHE_KEY_SIZE}, i);
    return hash % capacity;
}

// Checks the same eight slots insert may use and counts each match as a hit.
DataCacheNode* DataCache::lookup(const uint8_t key[DATA_CACHE_KEY_SIZE])
{
    uint32_t slot = homeSlot(key);
    for (uint32_t i = 0; i < PROBE_WINDOW; ++i, slot = (slot + PROBE_STEP) % capacity) {
        DataCacheNode* node = slots[slot];
        if (node && std::memcmp(node->key, key, DATA_CACHE_KEY_SIZE) == 0) {
            ++hits;
            return node;
        }
    }
    return nullptr;
}

// Takes the home slot if empty; otherwise the first empty slot in the window, else the last one
// stamped earlier than the home node, else the home slot. With home stamp 50 and window stamps 30,
// 70, 45, 80, 90, 60, 55 the slot stamped 45 is chosen, not the lowest.
void DataCache::insert(DataCacheNode* node)
{
    ++insertions;
    uint32_t home = homeSlot(node->key);
    uint32_t candidate = home;
    if (slots[home]) {
        uint32_t homeStamp = slots[home]->useStamp;
        uint32_t slot = home;
        for (uint32_t i = 1; i < PROBE_WINDOW; ++i) {
            slot = (slot + PROBE_STEP) % capacity;
            if (!slots[slot]) {
                candidate = slot;
                break;
            }
            if (slots[slot]->useStamp < homeStamp)
                candidate = slot;
        }
    }
    // The table drops its reference; a caller that added its own keeps the node alive.
    if (slots[candidate]) {
        ++evictions;
        slots[candidate]->release();
    }
    slots[candidate] = node;
}

// Returned nodes carry no extra reference for the caller; the table's reference keeps them alive.
template <class Node> Node* DataCache::load(uint32_t tag, const char* name)
{
    TraceScope scope("DataCache::load");
    if (!name || !slots)
        return nullptr;
    uint8_t key[DATA_CACHE_KEY_SIZE];
    makeDataCacheKey(tag, name, key);
    if (DataCacheNode* node = lookup(key))
        return static_cast<Node*>(node);
    if (!archive)
        return nullptr;
    // The entry name is the key's name part with a terminator added, at most 16 characters.
    char entryName[17] = {};
    std::memcpy(entryName, key + 4, 16);
    ArchiveEntry* entry = nullptr;
    if (!archive->openEntry(tag, entryName, &entry) || !entry)
        return nullptr;
    Node* node = new Node(key);
    if (!loadNodeReleasingEntry(node, entry)) {
        logPrintf("3000 .datacache: Damaged entry %s.\n", entryName);
        return nullptr;
    }
    insert(node);
    return node;
}

ImageDataCacheNode* DataCache::loadImage(const char* name) { return load<ImageDataCacheNode>(IMAGE_TAG, name); }
TextDataCacheNode* DataCache::loadText(const char* name) { return load<TextDataCacheNode>(TEXT_TAG, name); }

// Each occupied slot drops its reference and counts toward clearedEntries.
void DataCache::clear()
{
    for (uint32_t i = 0; i < capacity; ++i) {
        if (slots[i]) {
            slots[i]->release();
            slots[i] = nullptr;
            ++clearedEntries;
        }
    }
}

void DataCache::getStatistics(uint32_t* outEvictions, uint32_t* outInsertions, uint32_t* outCleared, uint32_t* outHits, uint32_t* outUsed)
{
    // Recounted from the table on each call rather than kept up to date.
    usedSlots = 0;
    for (uint32_t i = 0; i < capacity; ++i)
        usedSlots += slots[i] ? 1 : 0;
    *outEvictions = evictions;
    *outInsertions = insertions;
    *outCleared = clearedEntries;
    *outHits = hits;
    *outUsed = usedSlots;
}

// Built on first call and destroyed at program exit through ~DataCache.
DataCache& theDataCache()
{
    static DataCache cache(DATA_CACHE_SLOTS);
    return cache;
}
