/*
 * Holds the slow paths of EntryReader. The entry is read in pieces of up to 4096 bytes into
 * buffer, with pos and end marking the unread part. A read that spans pieces goes through
 * bytesAcrossPieces, and running out of data sets shortRead for good.
 */
#include "functional/fs/EntryReader.h"

#include "functional/fs/LittleEndian.h"
#include "zk3archive/Archive.h"

#include <algorithm>
#include <cstring>

bool EntryReader::refill()
{
    uint32_t got = 0;
    // A zero-length or oversized answer counts as the end of the entry, so the loop below stops
    // instead of spinning.
    if (!entry || !entry->read(sizeof(buffer), buffer, &got) || got == 0 || got > sizeof(buffer))
        return false;
    pos = 0;
    end = got;
    return true;
}

bool EntryReader::bytesAcrossPieces(void* out, uint32_t size)
{
    if (shortRead)
        return false;
    auto* dst = static_cast<uint8_t*>(out);
    while (size > 0) {
        if (pos == end && !refill()) {
            shortRead = true;
            return false;
        }
        const uint32_t n = std::min(size, end - pos);
        // A null destination only advances pos, which is how skip discards bytes.
        if (dst) {
            std::memcpy(dst, buffer + pos, n);
            dst += n;
        }
        pos += n;
        size -= n;
    }
    return true;
}

bool EntryReader::skip(uint32_t size)
{
    return bytes(nullptr, size);
}

bool EntryReader::u16(uint16_t& v)
{
    uint8_t b[2];
    if (!bytes(b, 2))
        return false;
    v = readLE16(b, 0);
    return true;
}

bool EntryReader::u32(uint32_t& v)
{
    uint8_t b[4];
    if (!bytes(b, 4))
        return false;
    v = readLE32(b, 0);
    return true;
}

bool EntryReader::s32(int32_t& v)
{
    uint32_t u = 0;
    if (!u32(u))
        return false;
    // Reinterprets the bits, so 0xFFFFFFFF gives -1.
    v = int32_t(u);
    return true;
}

bool EntryReader::text(std::string& out, uint32_t size)
{
    std::string field(size, '\0');
    if (!bytes(field.data(), size))
        return false;
    // Cut at the first zero: a 4-byte field "ab\0c" gives "ab". When the field has no zero, the
    // string's own terminator stops strlen at size.
    out.assign(field.c_str(), std::min<size_t>(std::strlen(field.c_str()), size));
    return true;
}
