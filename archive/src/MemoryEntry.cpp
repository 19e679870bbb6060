/*
 * Reads and seeks over a shared byte vector that does not change. shared_ keeps the vector alive,
 * so the entry stays readable after the archive lets go of it.
 */
#include "MemoryEntry.h"

#include <algorithm>
#include <cstring>

MemoryEntry::MemoryEntry(std::vector<uint8_t> bytes)
    : MemoryEntry(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)))
{
}

MemoryEntry::MemoryEntry(std::shared_ptr<const std::vector<uint8_t>> bytes)
    : shared_(std::move(bytes))
    , bytes_(*shared_)
{
}

void MemoryEntry::release()
{
    delete this;
}

bool MemoryEntry::read(uint32_t size, void* buffer, uint32_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (size == 0)
        return true;
    if (!buffer)
        return false;
    // position_ never exceeds the size because seek clamps it, so this subtraction cannot wrap.
    const uint32_t available = uint32_t(bytes_.size()) - position_;
    const uint32_t count = std::min(size, available);
    if (count == 0)
        return false;
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    if (bytesRead)
        *bytesRead = count;
    return true;
}

bool MemoryEntry::seek(int32_t offset, int origin)
{
    int64_t base;
    switch (origin) {
    case 0:
        base = 0;
        break;
    case 1:
        base = position_;
        break;
    case 2:
        base = int64_t(bytes_.size());
        break;
    default:
        return false;
    }
    const int64_t target = base + offset;
    const int64_t size = int64_t(bytes_.size());
    position_ = uint32_t(std::clamp<int64_t>(target, 0, size));
    // The position is clamped even for an outside target, but false reports it; seek(-5, 0) lands
    // at 0 and returns false.
    return target >= 0 && target <= size;
}

uint32_t MemoryEntry::tell()
{
    return position_;
}
