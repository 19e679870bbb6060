// Shared pieces of the importer's tests: a host that records what the dialog
// would show, picture files and mission archives built byte by byte.
#pragma once

#include "briefimp/core/BriefingEntries.h"
#include "briefimp/core/Importer.h"
#include "fixtures/TempFolder.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace brieftest {

using Bytes = std::string;

inline void put16(Bytes& out, uint32_t v)
{
    // Appends v low byte first and keeps only its low 16 bits.
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

inline void put32(Bytes& out, uint32_t v)
{
    // Little-endian 32-bit: the low half goes first, and each half again low byte first, so
    // 0x12345678 becomes 78 56 34 12.
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// An 18-byte TGA header.
inline Bytes tgaHeader(int type, int w, int h, int depth, int descriptor, int idLength = 0)
{
    // Layout: id length, colour map type 0, image type, five zero colour-map bytes, x and y origin
    // 0, width, height, bits per pixel and descriptor, which makes 1+1+1+5+2+2+2+2+1+1 = 18 bytes.
    // The caller appends any id field.
    Bytes out;
    out.push_back(char(idLength));
    out.push_back(0);
    out.push_back(char(type));
    out.append(5, '\0');
    put16(out, 0);
    put16(out, 0);
    put16(out, uint32_t(w));
    put16(out, uint32_t(h));
    out.push_back(char(depth));
    out.push_back(char(descriptor));
    return out;
}

inline Bytes pixelsOf(const std::vector<uint32_t>& pixels)
{
    // Each pixel becomes four little-endian bytes, in the order given.
    Bytes out;
    for (uint32_t p : pixels)
        put32(out, p);
    return out;
}

// A BMP with the 54-byte headers; `extra` bytes between them and the pixels.
inline Bytes bmpFile(int32_t w, int32_t h, int bits, uint32_t compression, const Bytes& pixelData, uint32_t extra = 0)
{
    // The 14-byte file header plus the 40-byte info header make 54. extra lengthens the info
    // header, so with extra = 12 the header size reads 52 and the pixels start at 66.
    Bytes out = "BM";
    put32(out, uint32_t(54 + extra + pixelData.size()));
    put32(out, 0);
    put32(out, 54 + extra);
    put32(out, 40 + extra);
    put32(out, uint32_t(w));
    put32(out, uint32_t(h));
    put16(out, 1);
    put16(out, uint32_t(bits));
    put32(out, compression);
    put32(out, uint32_t(pixelData.size()));
    // The 16 zero bytes fill the last four 32-bit info-header fields: the two resolutions and the
    // two colour counts.
    out.append(16, '\0');
    out.append(extra, '\0');
    return out + pixelData;
}

class RecordingHost : public ImporterHost {
public:
    // Each message is stored as E: or I: plus its text, so a test compares kind and wording in one
    // string.
    void showMessage(const std::string& text, bool error) override { messages.push_back((error ? "E:" : "I:") + text); }
    void setRows(const std::vector<std::string>& shown) override
    {
        // A new list clears the selection, as a freshly filled list would, and tests read selected
        // afterwards.
        rows = shown;
        selected = -1;
    }
    int selectedRow() const override { return selected; }
    void selectRow(int row) override { selected = row; }
    void invalidatePreview() override { ++invalidations; }
    bool chooseImageFile(std::string& path) override
    {
        // An empty chosen path stands for a cancelled chooser.
        path = chosen;
        return !chosen.empty();
    }
    // The setting name is ignored: every read gives the missions folder the test set.
    std::string readRegistrySetting(const std::string&) override { return missionsFolder; }
    bool listFolder(const std::string& pattern, std::vector<FolderEntry>& found) override
    {
        std::vector<platform::FoundFile> files;
        // The listing comes from the real file system; only its directory and read-only attribute
        // bits are passed on.
        if (!platform::findFiles(pattern, files))
            return false;
        for (const auto& f : files)
            found.push_back({f.name, (f.attributes & platform::fileAttributeDirectory) != 0,
                             (f.attributes & platform::fileAttributeReadOnly) != 0});
        return true;
    }
    int sliderPosition() const override { return slider; }

    std::vector<std::string> messages;
    std::vector<std::string> rows;
    int selected = -1;
    int invalidations = 0;
    int slider = 0;
    std::string chosen;
    std::string missionsFolder;
};

struct EntrySpec {
    uint32_t tag;
    std::string name;
    Bytes bytes;
};

// A mission archive written through the archive library, stamped with `id`.
inline void writeArchive(const std::string& path, const std::vector<EntrySpec>& entries, const uint8_t id[16])
{
    ArchiveSystem* system = nullptr;
    // Failed asserts here return from this helper only, and the calling test then runs on.
    ASSERT_TRUE(getArchiveSystem(&system));
    Archive* archive = nullptr;
    ASSERT_TRUE(system->createArchive(path.c_str(), &archive));
    ASSERT_TRUE(archive->setIdentifier(id));
    for (const EntrySpec& e : entries) {
        ArchiveEntryWriter* writer = nullptr;
        ASSERT_TRUE(archive->createEntry(e.tag, e.name.c_str(), &writer));
        uint32_t written = 0;
        // A write that reports failure is accepted for an empty entry, so zero-length entries can
        // still be stored.
        ASSERT_TRUE(writer->write(uint32_t(e.bytes.size()), e.bytes.data(), &written) || e.bytes.empty());
        writer->release();
    }
    // Nothing reaches the file until commit.
    ASSERT_TRUE(archive->commit());
    archive->release();
    system->release();
}

// The bytes of one entry, or "<none>".
inline Bytes readEntry(const std::string& path, uint32_t tag, const std::string& name)
{
    ArchiveSystem* system = nullptr;
    if (!getArchiveSystem(&system))
        return "<no system>";
    Archive* archive = nullptr;
    Bytes out = "<none>";
    if (system->openArchive(path.c_str(), &archive)) {
        ArchiveEntry* entry = nullptr;
        if (archive->openEntry(tag, name.c_str(), &entry)) {
            out.clear();
            char buffer[65536];
            uint32_t got = 0;
            // Reads 64 KiB pieces until read fails or gives 0, which happens at the entry's end.
            while (entry->read(sizeof buffer, buffer, &got) && got > 0)
                out.append(buffer, got);
            entry->release();
        }
        archive->release();
    }
    system->release();
    return out;
}

// ZK3_BINARY_DIR comes from the build, so these paths point into the build tree.
inline std::string sampleMission() { return std::string(ZK3_BINARY_DIR) + "/data/sample.ca"; }
inline std::string samplePicture(const char* name) { return std::string(ZK3_BINARY_DIR) + "/data/briefing/" + name; }
inline std::string briefimpProgram() { return std::string(ZK3_BINARY_DIR) + "/briefimp/briefimp"; }
inline std::string backgroundPicture() { return std::string(ZK3_BINARY_DIR) + "/briefimp/resource/background.tga"; }

// An importer with its images made, over a recording host.
struct ImporterFixture {
    RecordingHost host;
    Importer importer{host};
    ImporterFixture()
    {
        // EXPECT rather than ASSERT, because a constructor cannot return early; a failed start is
        // reported and the fixture is still built.
        EXPECT_TRUE(startImporter(importer, backgroundPicture()));
    }
};

} // namespace brieftest
