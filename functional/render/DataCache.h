// The one process-wide cache of archive entries: images ('imag', decoded to
// ARGB4444) and texts ('text'), kept in a fixed open-addressing table of
// reference-counted nodes; a full probe window evicts an older node.
#pragma once

#include "functional/render/SurfaceDesc.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Archive;
class ArchiveEntry;

constexpr size_t DATA_CACHE_KEY_SIZE = 20;
constexpr uint32_t DATA_CACHE_SLOTS = 3637;
constexpr size_t IMAGE_ENTRY_HEADER_SIZE = 20;

class DataCacheNode {
public:
    explicit DataCacheNode(const uint8_t key[DATA_CACHE_KEY_SIZE]);
    virtual ~DataCacheNode() = default;
    // Reads the node's content from an opened entry; false when the entry is unusable.
    virtual bool load(ArchiveEntry* entry) = 0;

    void addRef() { ++referenceCount; }
    void release();

    int32_t referenceCount = 1;
    uint32_t useStamp = 0;
    uint8_t key[DATA_CACHE_KEY_SIZE];

    static void* operator new(size_t size);
    static void operator delete(void* data);
};

class ImageDataCacheNode : public DataCacheNode {
public:
    using DataCacheNode::DataCacheNode;
    ~ImageDataCacheNode() override;
    bool load(ArchiveEntry* entry) override;

    SurfaceDesc surface;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

class TextDataCacheNode : public DataCacheNode {
public:
    using DataCacheNode::DataCacheNode;
    ~TextDataCacheNode() override;
    bool load(ArchiveEntry* entry) override;

    uint8_t* data = nullptr;
    uint32_t size = 0;
};

// The tag's four bytes, then the name's first 16 characters, zero-padded.
void makeDataCacheKey(uint32_t tag, const char* name, uint8_t key[DATA_CACHE_KEY_SIZE]);

// Reads the node from the entry, then releases the entry; a node that fails
// to read (or throws) is released as well. Answers whether the node was read.
bool loadNodeReleasingEntry(DataCacheNode* node, ArchiveEntry* entry);

// Users stamp the nodes they take data from with this counter, then advance it.
extern uint32_t dataCacheUseCounter;
void stampDataCacheNode(DataCacheNode* node);

// Decodes token-coded ARGB4444 pixel data into exactly pixelCount pixels;
// returns false when the stream is damaged (pixels it did not reach stay 0).
bool decodeImageTokens(const uint16_t* words, size_t wordCount, uint16_t* pixels, size_t pixelCount);

class DataCache {
public:
    explicit DataCache(uint32_t capacity);
    ~DataCache();
    DataCache(const DataCache&) = delete;
    DataCache& operator=(const DataCache&) = delete;

    void setArchive(Archive* archive);
    Archive* getArchive() const { return archive; }

    ImageDataCacheNode* loadImage(const char* name);
    TextDataCacheNode* loadText(const char* name);
    void clear();
    // Frees the table as the last step of shut-down; a second call, and the
    // destructor after it, do nothing, and every later load answers none.
    void releaseStorage();
    void getStatistics(uint32_t* evictions, uint32_t* insertions, uint32_t* cleared, uint32_t* hits, uint32_t* used);

private:
    template <class Node> Node* load(uint32_t tag, const char* name);
    DataCacheNode* lookup(const uint8_t key[DATA_CACHE_KEY_SIZE]);
    void insert(DataCacheNode* node);
    uint32_t homeSlot(const uint8_t key[DATA_CACHE_KEY_SIZE]) const;

    uint32_t capacity;
    DataCacheNode** slots;
    Archive* archive = nullptr;
    uint32_t evictions = 0;
    uint32_t insertions = 0;
    uint32_t clearedEntries = 0;
    uint32_t hits = 0;
    uint32_t usedSlots = 0;
};

// The program's one cache, pointed at the main data archive at start-up.
DataCache& theDataCache();
