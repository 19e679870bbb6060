/*
 * Appends bytes to one pending entry through the archive, which takes the lock. release marks the
 * data closed and then drops the archive reference taken at construction.
 */
#include "PendingEntryWriter.h"

PendingEntryWriter::PendingEntryWriter(ZipArchive& archive, std::shared_ptr<ZipArchive::PendingData> data)
    : archive_(archive)
    , data_(std::move(data))
{
    archive_.addRef();
}

void PendingEntryWriter::release()
{
    archive_.closePending(*data_);
    archive_.release();
    delete this;
}

bool PendingEntryWriter::write(uint32_t size, const void* buffer, uint32_t* bytesWritten)
{
    if (bytesWritten)
        *bytesWritten = 0;
    if (size == 0)
        return true;
    // A refused append leaves *bytesWritten at 0.
    if (!buffer || !archive_.appendToPending(*data_, buffer, size))
        return false;
    if (bytesWritten)
        *bytesWritten = size;
    return true;
}
