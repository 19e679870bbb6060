/*
 * Moves the briefing picture between the working image and a mission archive. Saving converts each
 * 32-bit pixel to 16 bits and writes the 'imag' entry. It then stamps the image name into block A
 * and rewrites 'mssn', all in one update that finishUpdate commits or rolls back. Deleting removes
 * the named image entry and zeroes the name field in the same way. Loading checks the stored
 * header against the working image's size and widens each pixel back, and the caller's record
 * takes the new block A only after a successful commit.
 */
#include "briefimp/core/BriefingEntries.h"

#include "functional/fs/LittleEndian.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// The size is narrowed to 32 bits for the writer, and success needs the writer to report every
// byte written, so a short write counts as failure.
bool writeAll(ArchiveEntryWriter& writer, const void* data, size_t size)
{
    uint32_t written = 0;
    return writer.write(uint32_t(size), data, &written) && written == size;
}

// Ends an update: commits when `ok`, otherwise (or when the commit fails)
// discards what is pending so the file stays as it was. Released before any
// message is shown, so no other flow can meet it half done.
bool finishUpdate(Archive* archive, bool ok)
{
    if (ok && !archive->commit())
        ok = false;
    if (!ok)
        archive->rollback();
    archive->release();
    return ok;
}

} // namespace

uint16_t toEntryPixel(uint32_t pixel)
{
    // Keeps the top nibble of each byte: 0xFF8040C0 gives a=F, r=8, g=4, b=C, packed as 0xF84C.
    uint32_t a = pixel >> 28, r = (pixel >> 20) & 0xF, g = (pixel >> 12) & 0xF, b = (pixel >> 4) & 0xF;
    return uint16_t(a << 12 | r << 8 | g << 4 | b);
}

uint32_t fromEntryPixel(uint16_t value)
{
    uint32_t out = 0;
    // The nibble at bit `shift` lands in the byte at bit 2*shift, and times 17 repeats it in both
    // halves of that byte: 0xF84C becomes 0xFF8844CC.
    for (int shift = 0; shift < 16; shift += 4)
        out |= (((uint32_t(value) >> shift) & 0xF) * 17) << (shift * 2);
    return out;
}

bool writeBriefingImage(Archive& archive, const BriefImage& working)
{
    // Without pixels nothing is written, and the caller's update then rolls back.
    if (!working.pixels)
        return false;
    size_t count = size_t(working.width) * size_t(working.height);
    std::vector<uint8_t> bytes;
    try {
        // Header and pixels share one zeroed buffer. Header bytes past width and height stay zero,
        // including the four bytes at offset 4 that loading requires to be zero; for 428 by 388
        // this is 20 + 332128 bytes.
        bytes.assign(imageEntryHeaderSize + count * 2, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Width and height are stored as little-endian 16-bit values, so only their low 16 bits are
    // kept.
    bytes[0] = uint8_t(working.width);
    bytes[1] = uint8_t(working.width >> 8);
    bytes[2] = uint8_t(working.height);
    bytes[3] = uint8_t(working.height >> 8);
    uint8_t* out = bytes.data() + imageEntryHeaderSize;
    for (size_t i = 0; i < count; ++i) {
        uint16_t v = toEntryPixel(working.pixels[i]);
        out[2 * i] = uint8_t(v);
        out[2 * i + 1] = uint8_t(v >> 8);
    }
    ArchiveEntryWriter* writer = nullptr;
    if (!archive.createEntry(imageTag, briefingImageName, &writer) || !writer)
        return false;
    bool ok = writeAll(*writer, bytes.data(), imageEntryHeaderSize) &&
              writeAll(*writer, bytes.data() + imageEntryHeaderSize, count * 2);
    // The writer is released whether or not both writes succeeded.
    writer->release();
    return ok;
}

bool writeMissionEntry(Archive& archive, const MissionArchiveInfo& record)
{
    ArchiveEntryWriter* writer = nullptr;
    if (!archive.createEntry(missionTag, record.entryName.c_str(), &writer) || !writer)
        return false;
    // Block A then block B, back to back, in the order readMissionInfo reads them.
    bool ok = writeAll(*writer, record.missionBlockA.data(), record.missionBlockA.size()) &&
              writeAll(*writer, record.missionBlockB.data(), record.missionBlockB.size());
    writer->release();
    return ok;
}

bool loadBriefingImage(Importer& importer, const MissionArchiveInfo& record)
{
    BriefImage* working = importer.working.get();
    if (!working)
        return false;
    // Cleared first, so every failure below leaves a transparent working image.
    working->fill(0);
    Archive* archive = nullptr;
    if (!importer.archives || !importer.archives->openArchive(record.archivePath.c_str(), &archive) || !archive) {
        importer.host.showMessage("Could not open " + record.archivePath, true);
        return false;
    }
    ArchiveEntry* entry = nullptr;
    // A missing image entry gets no message: the archive is released and the preview shows
    // nothing.
    if (!archive->openEntry(imageTag, briefingImageName, &entry) || !entry) {
        archive->release();
        return false;
    }
    uint8_t header[imageEntryHeaderSize] = {};
    uint32_t got = 0;
    entry->read(sizeof header, header, &got);
    uint32_t w = readLE16(header, 0), h = readLE16(header, 2);
    uint32_t flag = readLE32(header, 4);
    // The stored picture is used only when the whole header was read, its field at byte 4 is zero
    // and its size equals the working image's exactly; anything else counts as no picture.
    bool ok = got == sizeof header && flag == 0 && int32_t(w) == working->width && int32_t(h) == working->height;
    std::vector<uint8_t> data;
    if (ok) {
        uint64_t size = uint64_t(w) * h * 2;
        try {
            data.resize(size_t(size));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        if (ok) {
            // All w*h*2 bytes are read in one call, and a short read rejects the whole picture.
            entry->read(uint32_t(size), data.data(), &got);
            ok = got == size;
        }
    }
    // Entry and archive are released before any pixel is converted.
    entry->release();
    archive->release();
    if (!ok)
        return false;
    size_t count = size_t(w) * h;
    for (size_t i = 0; i < count; ++i)
        working->pixels[i] = fromEntryPixel(readLE16(data, 2 * i));
    return true;
}

void showBriefingImage(Importer& importer, const MissionArchiveInfo& record)
{
    // The result is ignored: a failed load has already left a transparent image, which the repaint
    // then shows.
    loadBriefingImage(importer, record);
    importer.host.invalidatePreview();
}

void saveBriefingImage(Importer& importer, MissionArchiveInfo& record)
{
    Archive* archive = nullptr;
    if (!importer.archives || !importer.archives->openArchiveForUpdate(record.archivePath.c_str(), &archive) ||
        !archive) {
        importer.host.showMessage("Could not open " + record.archivePath, true);
        return;
    }
    // The record changes only when the whole save reached the file.
    MissionArchiveInfo updated = record;
    bool ok = importer.working && writeBriefingImage(*archive, *importer.working);
    if (ok) {
        // Copies "noway" with its terminating zero, six bytes, into the 16-byte name field; the
        // field's later bytes keep what they held.
        std::memcpy(updated.missionBlockA.data() + MissionArchiveInfo::imageNameOffset, briefingImageName,
                    sizeof briefingImageName);
        ok = writeMissionEntry(*archive, updated);
    }
    if (finishUpdate(archive, ok)) {
        record.missionBlockA = updated.missionBlockA;
        importer.host.showMessage("Saved " + record.archivePath, false);
    } else {
        importer.host.showMessage("Error writing" + record.archivePath, true);
    }
}

void deleteBriefingImage(Importer& importer, MissionArchiveInfo& record)
{
    Archive* archive = nullptr;
    if (!importer.archives || !importer.archives->openArchiveForUpdate(record.archivePath.c_str(), &archive) ||
        !archive) {
        importer.host.showMessage("Could not open " + record.archivePath, true);
        return;
    }
    MissionArchiveInfo updated = record;
    std::string name = record.imageName();
    // The entry deleted is the one the field names, which may differ from "noway", and an empty
    // field fails the update.
    bool ok = !name.empty() && archive->deleteEntry(imageTag, name.c_str());
    if (ok) {
        // All 16 bytes of the name field are zeroed, so imageName() then returns an empty string.
        std::memset(updated.missionBlockA.data() + MissionArchiveInfo::imageNameOffset, 0,
                    MissionArchiveInfo::imageNameSize);
        ok = writeMissionEntry(*archive, updated);
    }
    if (finishUpdate(archive, ok)) {
        record.missionBlockA = updated.missionBlockA;
        if (importer.working)
            importer.working->fill(0);
        importer.host.invalidatePreview();
        importer.host.showMessage("Cleared image from" + record.archivePath, false);
    } else {
        importer.host.showMessage("Error writing" + record.archivePath, true);
    }
}
