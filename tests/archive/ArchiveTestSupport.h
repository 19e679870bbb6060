// Helpers for tests of the archive library and archive-tool: a fresh folder
// per test, archives built through the public interface, whole-entry reads.
#pragma once

#include "zk3archive/Archive.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace archivetest {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// Copies the characters of the text as bytes, without any terminator.
inline Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Gives the same bytes for the same size and seed, so tests can rebuild expected contents. Each
// byte is the low 8 bits of one mt19937 draw.
inline Bytes randomBytes(std::size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes)
        b = uint8_t(random());
    return bytes;
}

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty result instead of
// an error.
inline Bytes readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& path, const Bytes& bytes)
{
    // Creates any missing parent folders first, so tests can write to nested paths.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // ASSERT_TRUE in a void helper returns only from this helper. The calling test keeps running,
    // with the failure recorded.
    ASSERT_TRUE(out.good()) << path;
}

struct EntrySpec {
    uint32_t tag;
    std::string name;
    Bytes bytes;
};

using Identifier = std::array<uint8_t, 16>;

// Byte i is first + 17 * i, wrapping at 256. For first = 1 that gives 1, 18, 35, …, 239, 0, and a
// different first gives a different identifier.
inline Identifier identifierOf(uint8_t first)
{
    Identifier id;
    for (std::size_t i = 0; i < id.size(); ++i)
        id[i] = uint8_t(first + i * 17);
    return id;
}

// Reads an entry whole through openEntry/seek/tell/read, as the callers do.
inline std::optional<Bytes> readEntry(Archive* archive, uint32_t tag, const char* name)
{
    ArchiveEntry* entry = nullptr;
    if (!archive->openEntry(tag, name, &entry))
        return std::nullopt;
    EXPECT_NE(entry, nullptr);
    // Origin 2 seeks to the end, so that tell gives the entry's size. Origin 0 then returns to the
    // start before the single read.
    EXPECT_TRUE(entry->seek(0, 2));
    Bytes bytes(entry->tell());
    EXPECT_TRUE(entry->seek(0, 0));
    // The count is preset to 12345, so a read that left it untouched would fail the size check.
    uint32_t got = 12345;
    entry->read(uint32_t(bytes.size()), bytes.data(), &got);
    EXPECT_EQ(got, bytes.size());
    entry->release();
    return bytes;
}

inline bool writeEntry(Archive* archive, uint32_t tag, const char* name, const Bytes& bytes)
{
    ArchiveEntryWriter* writer = nullptr;
    if (!archive->createEntry(tag, name, &writer))
        return false;
    uint32_t written = 0;
    // Succeeds only when the entry was created and the writer reported every byte written. The
    // writer is released in either case.
    bool ok = writer->write(uint32_t(bytes.size()), bytes.data(), &written) && written == bytes.size();
    writer->release();
    return ok;
}

inline std::vector<std::pair<uint32_t, std::string>> listEntries(Archive* archive)
{
    std::vector<std::pair<uint32_t, std::string>> entries;
    ArchiveIterator* iterator = nullptr;
    // An iterator that cannot be created gives an empty listing, the same as an archive with no
    // entries.
    if (!archive->createIterator(&iterator))
        return entries;
    while (!iterator->atEnd()) {
        uint32_t tag = 0;
        // 32 bytes holds the longest name, 31 characters, plus its terminator.
        char name[32];
        EXPECT_TRUE(iterator->getTag(&tag));
        EXPECT_TRUE(iterator->getName(name));
        entries.emplace_back(tag, name);
        iterator->next();
    }
    iterator->release();
    return entries;
}

// A fresh folder per test (tests run in parallel) and the archive system.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        // The folder name comes from two random_device draws. create_directories returns false for
        // a folder that already exists, so a name collision fails the setup instead of sharing a
        // folder.
        folder_ = fs::temp_directory_path() / ("zk3archive-test-" + std::to_string(random()) + std::to_string(random()));
        ASSERT_TRUE(fs::create_directories(folder_));
        ASSERT_TRUE(getArchiveSystem(&system_));
        ASSERT_NE(system_, nullptr);
    }

    void TearDown() override
    {
        if (system_)
            system_->release();
        std::error_code error;
        // Uses the error_code overload so that a cleanup failure neither throws nor fails the
        // test.
        fs::remove_all(folder_, error);
    }

    fs::path file(const std::string& name) const { return folder_ / name; }

    // Creates, fills and commits an archive.
    void makeArchive(const fs::path& path, const std::vector<EntrySpec>& entries,
                     std::optional<Identifier> identifier = std::nullopt)
    {
        Archive* archive = nullptr;
        // An ASSERT failing in this helper ends only the helper. The test continues and must not
        // assume the archive was written.
        ASSERT_TRUE(system_->createArchive(path.c_str(), &archive));
        if (identifier) {
            // The identifier is set before any entries are written, and everything is committed
            // together.
            ASSERT_TRUE(archive->setIdentifier(identifier->data()));
        }
        for (const auto& e : entries)
            ASSERT_TRUE(writeEntry(archive, e.tag, e.name.c_str(), e.bytes)) << e.name;
        ASSERT_TRUE(archive->commit());
        archive->release();
    }

    Archive* openRead(const fs::path& path)
    {
        Archive* archive = nullptr;
        // EXPECT rather than ASSERT, so the helper still returns the pointer, null on failure, and
        // the caller decides how to handle it.
        EXPECT_TRUE(system_->openArchive(path.c_str(), &archive)) << path;
        return archive;
    }

    Archive* openUpdate(const fs::path& path)
    {
        Archive* archive = nullptr;
        EXPECT_TRUE(system_->openArchiveForUpdate(path.c_str(), &archive)) << path;
        return archive;
    }

    fs::path folder_;
    ArchiveSystem* system_ = nullptr;
};

// Four-character tags built with makeArchiveTag and shared by the archive tests.
constexpr uint32_t kHead = makeArchiveTag('h', 'e', 'a', 'd');
constexpr uint32_t kShot = makeArchiveTag('s', 'h', 'o', 't');
constexpr uint32_t kText = makeArchiveTag('t', 'e', 'x', 't');
constexpr uint32_t kNone = makeArchiveTag('n', 'o', 'n', 'e');
constexpr uint32_t kImag = makeArchiveTag('i', 'm', 'a', 'g');

} // namespace archivetest
