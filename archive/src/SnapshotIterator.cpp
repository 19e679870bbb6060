/*
 * Walks its own list of entry keys by index, starting on the first. getName and getTag fail once
 * next has stepped past the last key, while getCount always reports the whole list.
 */
#include "SnapshotIterator.h"

#include <algorithm>
#include <cstring>

SnapshotIterator::SnapshotIterator(std::vector<EntryKey> entries)
    : entries_(std::move(entries))
{
}

void SnapshotIterator::release()
{
    delete this;
}

bool SnapshotIterator::next()
{
    // next fails only when already at the end; stepping onto the end itself succeeds.
    if (position_ >= entries_.size())
        return false;
    ++position_;
    return true;
}

bool SnapshotIterator::atEnd()
{
    return position_ >= entries_.size();
}

bool SnapshotIterator::getName(char name[32])
{
    if (!name || atEnd())
        return false;
    const std::string& text = entries_[position_].name;
    // Valid names are at most 31 bytes, so this always fits with its NUL.
    std::memset(name, 0, 32);
    std::memcpy(name, text.data(), std::min<std::size_t>(text.size(), kMaxEntryNameLength));
    return true;
}

bool SnapshotIterator::getTag(uint32_t* tag)
{
    if (!tag || atEnd())
        return false;
    *tag = entries_[position_].tag;
    return true;
}

bool SnapshotIterator::getCount(uint32_t* count)
{
    if (!count)
        return false;
    *count = uint32_t(entries_.size());
    return true;
}
