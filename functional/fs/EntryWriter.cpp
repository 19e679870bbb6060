/*
 * Gathers fields into pending and hands them to the archive writer once 64 KiB or more is waiting,
 * or when flush is called. A failed, short or writerless write sets shortWrite, after which
 * gathered bytes are dropped unwritten.
 */
#include "functional/fs/EntryWriter.h"

#include "zk3archive/Archive.h"

#include <algorithm>

namespace {
// Large enough that a record loop makes few archive calls.
constexpr size_t FlushSize = 1 << 16;
}

void EntryWriter::bytes(const void* data, uint32_t size)
{
    const auto* src = static_cast<const uint8_t*>(data);
    pending.insert(pending.end(), src, src + size);
    if (pending.size() >= FlushSize)
        flush();
}

void EntryWriter::zeros(uint32_t size)
{
    pending.insert(pending.end(), size, 0);
    if (pending.size() >= FlushSize)
        flush();
}

void EntryWriter::u16(uint16_t v)
{
    const uint8_t b[2] = { uint8_t(v), uint8_t(v >> 8) };
    bytes(b, 2);
}

void EntryWriter::u32(uint32_t v)
{
    const uint8_t b[4] = { uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24) };
    bytes(b, 4);
}

void EntryWriter::text(const std::string& value, uint32_t size)
{
    if (size == 0)
        return;
    // Room is kept for at least one zero: "hello" in a 4-byte field writes "hel" and one zero,
    // while in an 8-byte field it writes five letters and three zeros.
    const uint32_t n = uint32_t(std::min<size_t>(value.size(), size - 1));
    bytes(value.data(), n);
    zeros(size - n);
}

bool EntryWriter::flush()
{
    if (!pending.empty() && !shortWrite) {
        uint32_t written = 0;
        if (!writer || !writer->write(uint32_t(pending.size()), pending.data(), &written) || written != pending.size())
            shortWrite = true;
    }
    // Cleared even after a failure, so pending does not keep growing once writes have stopped.
    pending.clear();
    return !shortWrite;
}
