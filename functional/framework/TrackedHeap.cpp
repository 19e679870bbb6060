/*
 * Wraps malloc so that each block is laid out as a header, the caller's data, copies of the owner
 * and file texts, and a run of guard bytes. Live headers form a doubly linked list from
 * newestBlock through older links, and their data addresses sit in a set; heapLock guards both.
 * Before it unlinks and frees a block, _deallocate checks the set, the magic, the guard run and
 * the list links. _memory_shutdown walks the list to report what is still alive and sets
 * leakReportWritten, after which each later release counts down the totals it printed.
 */
#include "functional/framework/TrackedHeap.h"

#include "functional/framework/Log.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_set>

namespace {

constexpr uint32_t liveMagic = 0x50D0FADE;
constexpr size_t guardSize = 256;
constexpr unsigned char guardByte = 0xEA;
constexpr unsigned char freedByte = 0xFE;

// Sits directly before the caller's data; newer and older link it into the live list, newest first
// from newestBlock.
struct BlockHeader {
    uint32_t magic;
    uint32_t size;        // bytes the caller asked for
    uint32_t textLength;  // owner and file texts stored behind the data, with their NULs
    int32_t line;
    const char* owner;
    const char* file;
    BlockHeader* newer;
    BlockHeader* older;
};
// Keeps the caller's data as aligned as malloc's own.
static_assert(sizeof(BlockHeader) % alignof(std::max_align_t) == 0);

// The fixed cost per block beyond the data and texts: a 10-byte request with owner "A" (2 bytes
// with its NUL) and no file takes overhead + 12 bytes from malloc.
constexpr size_t overhead = sizeof(BlockHeader) + guardSize;

// Constant-initialised, so first use from several threads needs no set-up.
std::mutex heapLock;
BlockHeader* newestBlock = nullptr;
// The live blocks' data addresses: a release checks here before it reads a header.
std::unordered_set<const void*>* liveBlocks = nullptr;
// Set by _memory_shutdown; from then on the three counters below hold its totals and are counted
// down by each later release.
bool leakReportWritten = false;
int32_t blocksLeft = 0;
int64_t bytesLeft = 0;
int32_t unownedLeft = 0;
// Shared by every heapMessage call; all of them run with heapLock held, so no two calls format
// into it at once.
char messageBuffer[256];

// Data begins right after the header, so dataOf and headerOf undo each other.
unsigned char* dataOf(BlockHeader* block) { return reinterpret_cast<unsigned char*>(block + 1); }
BlockHeader* headerOf(void* data) { return static_cast<BlockHeader*>(data) - 1; }
unsigned long long addressOf(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Caller holds heapLock.
void heapMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
void heapMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    formatBounded(messageBuffer, sizeof messageBuffer, format, args);
    va_end(args);
    debugOutput(messageBuffer);
}

// Creates the live-address set on first use; callers hold heapLock. Allocation, release and
// initTrackedHeap all call it, so any of them may come first.
void ensureHeapLocked()
{
    if (!liveBlocks)
        liveBlocks = new std::unordered_set<const void*>(1024);
}

void* allocateBlock(uint32_t size, const char* owner, const char* file, int line)
{
    // Lengths are measured before taking the lock and include each NUL, so the copies stored
    // behind the data are terminated.
    size_t ownerLength = owner ? std::strlen(owner) + 1 : 0;
    size_t fileLength = file ? std::strlen(file) + 1 : 0;
    size_t textLength = ownerLength + fileLength;

    std::lock_guard<std::mutex> guard(heapLock);
    ensureHeapLocked();
    // The header keeps 32-bit lengths; the sum is formed in size_t and cannot wrap.
    if (textLength > std::numeric_limits<uint32_t>::max() ||
        size_t(size) > std::numeric_limits<size_t>::max() - overhead - textLength) {
        heapMessage("Error during _allocate (%u): Out of heap memory or heap error.\n", size);
        return nullptr;
    }
    auto* block = static_cast<BlockHeader*>(std::malloc(overhead + size + textLength));
    if (!block) {
        heapMessage("Error during _allocate (%u): Out of heap memory or heap error.\n", size);
        return nullptr;
    }
    unsigned char* data = dataOf(block);
    // The guard run starts after the texts; _deallocate compares it byte by byte against
    // guardByte.
    std::memset(data + size + textLength, guardByte, guardSize);
    block->magic = liveMagic;
    block->size = size;
    block->textLength = uint32_t(textLength);
    // The defaults for a block without owner or file; line is kept only when a file is given.
    block->line = 0;
    block->owner = nullptr;
    block->file = nullptr;
    char* text = reinterpret_cast<char*>(data + size);
    if (owner) {
        std::memcpy(text, owner, ownerLength);
        block->owner = text;
        text += ownerLength;
    }
    if (file) {
        std::memcpy(text, file, fileLength);
        block->file = text;
        block->line = line;
    }
    block->newer = nullptr;
    // A new block becomes the head of the list, and its older link points to the previous head.
    block->older = newestBlock;
    if (newestBlock)
        newestBlock->newer = block;
    newestBlock = block;
    liveBlocks->insert(data);
    return data;
}

// Writes at most the first 16 bytes as one 74-column line: hex pairs from column 8, three columns
// apart, and the characters from column 58, with control bytes shown as '.'. For example, byte
// 0x41 at index 1 puts '4' at column 11, '1' at column 12 and 'A' at column 59.
void dumpBlockBytes(const unsigned char* data, uint32_t size)
{
    char line[76];
    std::memset(line, ' ', 74);
    line[74] = '\n';
    line[75] = '\0';
    static const char digits[] = "0123456789abcdef";
    uint32_t count = size < 16 ? size : 16;
    for (uint32_t i = 0; i < count; ++i) {
        unsigned char byte = data[i];
        line[8 + 3 * i] = digits[byte >> 4];
        line[9 + 3 * i] = digits[byte & 15];
        line[58 + i] = (byte < 0x20 || byte == 0x7F) ? '.' : char(byte);
    }
    debugOutput(line);
}

} // namespace

// Only creates the live set ahead of time; allocation and release would create it too.
void initTrackedHeap()
{
    std::lock_guard<std::mutex> guard(heapLock);
    ensureHeapLocked();
}

// Every overload goes through allocateBlock, with null for a missing owner or file.
void* _allocate(uint32_t size) { return allocateBlock(size, nullptr, nullptr, 0); }
void* _allocate(uint32_t size, const char* owner) { return allocateBlock(size, owner, nullptr, 0); }
void* _allocate(uint32_t size, const char* file, int line) { return allocateBlock(size, nullptr, file, line); }
void* _allocate(uint32_t size, const char* owner, const char* file, int line)
{
    return allocateBlock(size, owner, file, line);
}

void _deallocate(void* data)
{
    if (!data)
        return;
    std::lock_guard<std::mutex> guard(heapLock);
    ensureHeapLocked();
    auto live = liveBlocks->find(data);
    BlockHeader* block = headerOf(data);
    // Because of short-circuit evaluation, the header's magic is read only when the address is in
    // the live set.
    if (live == liveBlocks->end() || block->magic != liveMagic) {
        heapMessage("Error during _deallocate (%08llx): Trying to free non-allocated block.\n", addressOf(data));
        return;
    }

    unsigned char* bytes = static_cast<unsigned char*>(data);
    unsigned char* guardStart = bytes + block->size + block->textLength;
    // Only the first changed guard byte is reported, and the block is still released. For a
    // 10-byte block with 12 text bytes, the guard starts at offset 22, so a change at
    // guardStart[3] reports offset 25.
    for (size_t i = 0; i < guardSize; ++i) {
        if (guardStart[i] != guardByte) {
            logPrintf("Error during _deallocate (%08llx): Block sized %u bytes modified after its end at offset %llu "
                      "(%08llx); byte was changed to %02x\n",
                      addressOf(data), block->size, (unsigned long long)(guardStart + i - bytes),
                      addressOf(guardStart + i), guardStart[i]);
            break;
        }
    }

    BlockHeader* older = block->older;
    BlockHeader* newer = block->newer;
    // The links must agree in both directions, and a block with no newer neighbour must be
    // newestBlock itself. On a mismatch the block is reported and left in place.
    if ((older && older->newer != block) || (newer ? newer->older != block : newestBlock != block)) {
        heapMessage("Error during _deallocate (%08llx): Trying to free non-allocated block.\n", addressOf(data));
        return;
    }
    // Clearing the magic and erasing the address from the set both mark the block dead before its
    // memory is returned.
    block->magic = 0;
    if (older)
        older->newer = newer;
    if (newer)
        newer->older = older;
    else
        newestBlock = older;
    liveBlocks->erase(live);

    // After the leak report, each late release is subtracted from the printed totals and the new
    // totals are shown.
    if (leakReportWritten) {
        if (!block->owner)
            --unownedLeft;
        --blocksLeft;
        bytesLeft -= block->size;
        heapMessage("_deallocate (%08llx): Block freed after leak dump (%u bytes); now %d blocks with %lld bytes (%d "
                    "unowned) are left.\n",
                    addressOf(data), block->size, blocksLeft, (long long)bytesLeft, unownedLeft);
    }
    // Header, data and texts are filled with freedByte before the memory goes back to malloc.
    std::memset(block, freedByte, sizeof(BlockHeader) + block->size + block->textLength);
    std::free(block);
}

// Frees nothing: it lists each live block newest first with its owner, file and first bytes, then
// stores the totals that later releases count down.
void _memory_shutdown()
{
    std::lock_guard<std::mutex> guard(heapLock);
    if (newestBlock)
        heapMessage("Warning during _memory_shutdown (): Unfreed blocks detected.\nDetails:\n");
    int32_t blocks = 0;
    int32_t unowned = 0;
    int64_t bytes = 0;
    for (BlockHeader* block = newestBlock; block; block = block->older) {
        heapMessage("    Unfreed memory at %08llx, size=%u bytes.\n", addressOf(dataOf(block)), block->size);
        if (block->owner)
            heapMessage("      Owner of block = '%s'.\n", block->owner);
        else
            ++unowned;
        if (block->file)
            heapMessage("      Block was allocated at = '%s' in line %d.\n", block->file, block->line);
        dumpBlockBytes(dataOf(block), block->size);
        bytes += block->size;
        ++blocks;
    }
    blocksLeft = blocks;
    bytesLeft = bytes;
    unownedLeft = unowned;
    heapMessage("  Total: %d blocks with %lld bytes; %d blocks are unowned.\n", blocks, (long long)bytes, unowned);
    leakReportWritten = true;
}

// Sizes that do not fit in 32 bits are refused here because the header and _allocate keep a
// uint32_t size.
void* trackedAllocate(std::size_t size, const char* owner, const char* file, int line)
{
    if (size > std::numeric_limits<uint32_t>::max())
        throw NoMoreMemoryException();
    void* data = _allocate(uint32_t(size), owner, file, line);
    if (!data)
        throw NoMoreMemoryException();
    return data;
}

void* trackedAllocateArray(std::size_t count, std::size_t elementSize, const char* owner, const char* file, int line)
{
    // The division test catches overflow before multiplying. With a 64-bit size_t, count 2^62 and
    // elementSize 8 exceed max / 8 and throw. An elementSize of 0 gives a zero-byte block.
    if (elementSize != 0 && count > std::numeric_limits<std::size_t>::max() / elementSize)
        throw NoMoreMemoryException();
    return trackedAllocate(count * elementSize, owner, file, line);
}
