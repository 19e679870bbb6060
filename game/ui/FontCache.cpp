/*
 * Loads bitmap fonts by name and keeps them in one process-wide map until flushFonts(). _loadFont
 * reads NAME.fif, which is an 8-byte header ("FIF", a 32-bit little-endian glyph count and a
 * one-byte page count) followed by 21-byte glyph records. It drops every glyph that does not fit
 * its page, builds the BitMapFont and reads each page file into its buffer. loadFont checks the
 * cache first and stores whatever _loadFont returns, null included, so a name that failed is not
 * read again.
 */
#include "game/ui/FontCache.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/FSFile.h"
#include "functional/fs/FSRootSystem.h"
#include "functional/fs/LittleEndian.h"
#include "game/core/FormatName.h"
#include "game/ui/BitMapFont.h"

#include <cstdio>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

BitMapFont* defaultFont = nullptr;
BitMapFont* barFont = nullptr;

namespace {

constexpr size_t fileNameSize = 260;
constexpr int32_t headerSize = 8;
constexpr int32_t recordSize = 21;

std::map<std::string, BitMapFont*>& fontCache()
{
    static std::map<std::string, BitMapFont*> cache;
    return cache;
}

struct FileCloser {
    void operator()(FSFile* file) const { delete file; }
};
using FileHandle = std::unique_ptr<FSFile, FileCloser>;

// Builds NAME_N.tga.raw from the font name and page number and reads one whole page into it. The
// page is allocated only after the file opens; false means the name was too long or the file is
// absent.
bool readPage(const char* name, uint32_t n, PermanentImage& page)
{
    char number[12];
    std::snprintf(number, sizeof number, "%u", n);
    const char* arguments[] = {name, number};
    char pageName[fileNameSize];
    if (!formatName(pageName, sizeof pageName, "\\0_\\1.tga.raw", arguments, 2))
        return false;
    FileHandle file(theRootSystem->open(pageName));
    if (!file)
        return false;
    page.allocate();
    file->read(page.desc.pixels, int32_t(FONT_PAGE_BYTES));
    return true;
}

// A glyph must name an existing page and lie inside it; the text functions cut glyphs from their page.
bool glyphFits(const MapEntry& e, uint32_t pageCount)
{
    // Written as x <= SIZE - width instead of x + width <= SIZE so nothing can overflow once width
    // is known to be non-negative. For example, x 250 with width 6 fits (250 <= 250), and width 7
    // fails.
    return e.page < pageCount && e.source.x >= 0 && e.source.y >= 0 && e.source.width >= 0 &&
           e.source.height >= 0 && e.source.x <= FONT_PAGE_SIZE - e.source.width &&
           e.source.y <= FONT_PAGE_SIZE - e.source.height;
}

} // namespace

BitMapFont* _loadFont(const char* name)
{
    TraceScope scope("_loadFont");
    if (!theRootSystem)
        return nullptr;
    char fileName[fileNameSize];
    // "255" is the widest page number a one-byte page count can lead to. If this name fits,
    // readPage's name for any page of this font fits too.
    const char* arguments[] = {name, "255"};
    // The longest page name must fit the same buffer.
    char longest[fileNameSize];
    if (!formatName(fileName, sizeof fileName, "\\0.fif", arguments, 2) ||
        !formatName(longest, sizeof longest, "\\0_\\1.tga.raw", arguments, 2)) {
        logPrintf("4000 .font: Font name too long (%.32s...).\n", name);
        return nullptr;
    }
    FileHandle file(theRootSystem->open(fileName));
    if (!file)
        return nullptr;
    uint8_t header[headerSize] = {};
    // The "shorter than its header" message is logged only when the magic matched but fewer than 8
    // bytes came back.
    if (file->read(header, headerSize) != headerSize || header[0] != 'F' || header[1] != 'I' ||
        header[2] != 'F') {
        if (header[0] == 'F' && header[1] == 'I' && header[2] == 'F')
            logPrintf("4000 .font: %s is shorter than its header.\n", fileName);
        return nullptr;
    }
    uint32_t count = readLE32(header, 3);
    uint32_t pageCount = header[7];
    // The position after seeking to the end is taken as the file size.
    int32_t size = file->seek(0, 2);
    // The product is taken in 64 bits so a huge announced count cannot wrap. For example, 2 glyphs
    // need 42 bytes after the header, so the file must hold at least 50.
    if (size < 0 || uint64_t(count) * recordSize > uint64_t(size) - headerSize) {
        logPrintf("4000 .font: %s announces %u glyphs but holds %d bytes.\n", fileName, count, size);
        return nullptr;
    }
    // Returns to the first record after the size probe moved to the end.
    file->seek(headerSize, 0);
    std::vector<uint8_t> records(size_t(count) * recordSize);
    // With zero glyphs the read is skipped and the font gets no characters.
    if (count && file->read(records.data(), int32_t(records.size())) != int32_t(records.size())) {
        logPrintf("4000 .font: %s could not be read.\n", fileName);
        return nullptr;
    }
    std::vector<MapEntry> entries;
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const auto r = std::span(records).subspan(size_t(i) * recordSize, recordSize);
        MapEntry e;
        // The code is stored in 32 bits, of which only the low 16 are kept. The rectangle is
        // stored as left, top, right and bottom, and width and height are their differences, taken
        // in 64 bits.
        e.code = uint16_t(readLE32(r, 0));
        e.page = r[4];
        int32_t left = int32_t(readLE32(r, 5)), top = int32_t(readLE32(r, 9));
        int32_t right = int32_t(readLE32(r, 13)), bottom = int32_t(readLE32(r, 17));
        e.source = Rect{left, top, int32_t(int64_t(right) - left), int32_t(int64_t(bottom) - top)};
        // Besides the page bounds, this rejects a width or height whose 64-bit difference did not
        // survive the cast to 32 bits.
        if (!glyphFits(e, pageCount) || int64_t(right) - left != e.source.width ||
            int64_t(bottom) - top != e.source.height) {
            logPrintf("4000 .font: %s: glyph %u (code 0x%04X) lies outside its page; dropped.\n", fileName, i,
                      unsigned(e.code));
            // A bad glyph is logged with its record index and skipped; loading goes on.
            continue;
        }
        entries.push_back(e);
    }
    // The unique_ptr frees the font if anything below throws, until release() hands it to the
    // caller.
    std::unique_ptr<BitMapFont> font(new (TRACKED("loadFont::BitMapFont")) BitMapFont());
    font->setCharacters(entries.data(), uint32_t(entries.size()));
    font->setPageCount(pageCount);
    // readPage's result is not consulted: a page whose file cannot be opened is never allocated,
    // and the font is still returned.
    for (uint32_t n = 0; n < pageCount; ++n)
        readPage(name, n, font->pages[n]);
    return font.release();
}

// A cache hit returns the stored pointer, which may be a remembered null.
BitMapFont* loadFont(const std::string& name)
{
    TraceScope scope("loadFont");
    auto& cache = fontCache();
    auto it = cache.find(name);
    if (it != cache.end())
        return it->second;
    BitMapFont* font = _loadFont(name.c_str());
    // If the insertion throws, the font just loaded is deleted so it is not lost, and the
    // exception goes on.
    try {
        cache.emplace(name, font);
    } catch (...) {
        delete font;
        throw;
    }
    return font;
}

// Erases while iterating. The two globals are cleared because they point at fonts deleted here.
void flushFonts()
{
    TraceScope scope("flushFonts");
    auto& cache = fontCache();
    for (auto it = cache.begin(); it != cache.end();) {
        delete it->second;
        it = cache.erase(it);
    }
    defaultFont = nullptr;
    barFont = nullptr;
}
