// archive-tool: packs a folder into an archive, lists and extracts one, and
// reads or sets its identifier. Every failure is one line on standard error
// and exit code 1.

#include "EntryPath.h"
#include "HexText.h"
#include "ZipArchive.h"
#include "ZipArchiveSystem.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The one error line whenever the command word or the argument count does not match.
const char kUsage[] = "usage: archive-tool pack DIR OUT | list FILE | extract FILE DIR | id FILE [HEX32]";

// Thrown for anything the user must hear about; main prints it as the one line.
struct ToolError {
    std::string message;
};

// The library has already said why on standard error when an open fails.
struct AlreadyReported {};

// One file to pack: the entry key it becomes and the file its bytes are read from.
struct PackedFile {
    EntryKey key;
    fs::path source;
};

// Only for messages: wraps the path in quotes for display, with no escaping.
std::string quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

// Sorted so entries are collected, and duplicates reported, in the same order on every run. A
// listing error becomes a ToolError.
std::vector<fs::path> sortedChildren(const fs::path& folder)
{
    std::vector<fs::path> children;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder, error))
        children.push_back(item.path());
    if (error)
        throw ToolError{"cannot list " + quoted(folder) + ": " + error.message()};
    std::sort(children.begin(), children.end());
    return children;
}

// The size is checked against kMaxEntrySize before allocating, so an oversized file fails unread.
// A short read also fails.
std::vector<uint8_t> readWholeFile(const fs::path& path)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error)
        throw ToolError{"cannot read " + quoted(path) + ": " + error.message()};
    if (size > kMaxEntrySize)
        throw ToolError{quoted(path) + " is too large for an archive entry"};
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(size);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
        throw ToolError{"cannot read " + quoted(path)};
    return bytes;
}

// Every child must be a regular file with a valid name of at most kMaxEntryNameLength characters,
// and the first that is not stops the whole pack. language is empty for plain entries and set for
// variants.
void collectTagFolder(const fs::path& folder, std::optional<uint16_t> language, std::vector<PackedFile>& files)
{
    const std::string folderName = folder.filename().string();
    auto tag = parseUserTag(folderName);
    if (!tag)
        throw ToolError{quoted(folder) + " is not a tag folder (four characters or eight hex digits)"};
    for (const fs::path& item : sortedChildren(folder)) {
        if (!fs::is_regular_file(item))
            throw ToolError{quoted(item) + " is not a file; tag folders hold only files"};
        const std::string name = item.filename().string();
        if (name.size() > kMaxEntryNameLength)
            throw ToolError{quoted(item) + ": entry names have at most 31 characters"};
        if (!isValidEntryName(name))
            throw ToolError{quoted(item) + ": not a valid entry name"};
        files.push_back(PackedFile{EntryKey{*tag, name, language}, item});
    }
}

// Top-level folders are either tag folders or language folders holding tag folders. A loose file
// at either level is refused.
std::vector<PackedFile> collectPackFolder(const fs::path& root)
{
    if (!fs::is_directory(root))
        throw ToolError{quoted(root) + " is not a folder"};
    std::vector<PackedFile> plain;
    std::vector<PackedFile> variants;
    for (const fs::path& item : sortedChildren(root)) {
        if (!fs::is_directory(item))
            throw ToolError{quoted(item) + " is not inside a tag folder"};
        auto language = parseLanguageFolder(item.filename().string());
        if (!language) {
            collectTagFolder(item, std::nullopt, plain);
            continue;
        }
        for (const fs::path& tagFolder : sortedChildren(item)) {
            if (!fs::is_directory(tagFolder))
                throw ToolError{quoted(tagFolder) + " is not inside a tag folder"};
            collectTagFolder(tagFolder, language, variants);
        }
    }
    // Plain entries come first, then all variants, each group in sorted folder order.
    plain.insert(plain.end(), variants.begin(), variants.end());
    // Two spellings of one tag ("none" and "6e6f6e65") would give one entry twice.
    std::map<std::string, fs::path> seen;
    for (const PackedFile& file : plain) {
        // Keys are compared in encoded form, so two folder spellings that encode to one path
        // collide; the message names both source files.
        auto [it, added] = seen.emplace(encodeEntryPath(file.key), file.source);
        if (!added)
            throw ToolError{quoted(file.source) + " and " + quoted(it->second) + " are the same entry"};
    }
    return plain;
}

// Releases an archive however the command ends.
struct ArchiveHandle {
    ZipArchive* archive;
    ~ArchiveHandle()
    {
        if (archive)
            archive->release();
    }
};

// A null result means the library has already written the reason, so main prints nothing more.
ZipArchive* openOrReport(const fs::path& path, ZipArchive::Mode mode)
{
    ZipArchive* archive = ZipArchive::open(path.string(), mode, ZipArchiveSystem::instance());
    if (!archive)
        throw AlreadyReported{};
    return archive;
}

// The whole buffer goes in one write. A failed call or a short count both fail, and the writer is
// released before either outcome.
void writeEntry(ZipArchive& archive, const EntryKey& key, const std::vector<uint8_t>& bytes, const fs::path& source)
{
    ArchiveEntryWriter* writer = nullptr;
    if (!archive.createEntry(key, &writer))
        throw ToolError{"cannot add " + quoted(source)};
    uint32_t written = 0;
    const bool ok = writer->write(uint32_t(bytes.size()), bytes.data(), &written) && written == bytes.size();
    writer->release();
    if (!ok)
        throw ToolError{"cannot add " + quoted(source)};
}

// A name in the target's folder that no file has yet.
fs::path temporaryBeside(const fs::path& out)
{
    std::random_device random;
    const fs::path folder = out.has_parent_path() ? out.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", unsigned(random()));
        fs::path candidate = folder / ("." + out.filename().string() + suffix);
        std::error_code error;
        if (!fs::exists(fs::symlink_status(candidate, error)))
            return candidate;
    }
    throw ToolError{"cannot find a temporary name beside " + quoted(out)};
}

void pack(const fs::path& root, const fs::path& out)
{
    // Everything is checked and read before the output is touched, so a bad
    // folder leaves an existing archive as it was.
    const std::vector<PackedFile> files = collectPackFolder(root);
    // Every file's contents are held in memory until the archive is written.
    std::vector<std::vector<uint8_t>> contents;
    for (const PackedFile& file : files)
        contents.push_back(readWholeFile(file.source));

    std::error_code error;
    // A folder at the target is refused before any temporary exists, since a rename could not
    // replace it with a file.
    if (fs::is_directory(out, error))
        throw ToolError{quoted(out) + " is a folder, not an archive"};
    // The new archive is written beside the target and replaces it only once
    // complete: a full disk or a kill leaves the old archive as it was.
    const fs::path temporary = temporaryBeside(out);
    try {
        {
            // The inner scope ends the handle, releasing the archive, before rename moves the file
            // into place.
            ArchiveHandle handle{ZipArchive::create(temporary.string(), ZipArchiveSystem::instance())};
            // The library names the file and the reason on failure.
            if (!handle.archive)
                throw AlreadyReported{};
            for (std::size_t i = 0; i < files.size(); ++i)
                writeEntry(*handle.archive, files[i].key, contents[i], files[i].source);
            if (!handle.archive->commit())
                throw AlreadyReported{};
        }
        fs::rename(temporary, out, error);
        if (error)
            throw ToolError{"cannot write " + quoted(out) + ": " + error.message()};
    } catch (...) {
        fs::remove(temporary, error);
        throw;
    }
}

std::vector<uint8_t> readOrReport(ZipArchive& archive, const EntryKey& key)
{
    // A listed entry fails to read only when damaged, which the library reports.
    auto bytes = archive.readEntry(key);
    if (!bytes)
        throw AlreadyReported{};
    return std::move(*bytes);
}

std::string tagFolderOf(const EntryKey& key)
{
    // A variant of tag text for language 0x0407 gives lang-0407/text, the folder extract writes to
    // and list prints.
    std::string folder = encodeTag(key.tag);
    if (key.language)
        folder = encodeLanguageFolder(*key.language) + "/" + folder;
    return folder;
}

void list(const fs::path& path)
{
    // Lists variants too, via listEntries(true), and reads each entry to get its size, which also
    // surfaces damage.
    ArchiveHandle handle{openOrReport(path, ZipArchive::Mode::ReadOnly)};
    std::string output;
    for (const EntryKey& key : handle.archive->listEntries(true)) {
        const auto bytes = readOrReport(*handle.archive, key);
        output += tagFolderOf(key) + "\t" + key.name + "\t" + std::to_string(bytes.size()) + "\n";
    }
    // Printed only once every entry has been read, so damage gives no partial listing.
    std::fputs(output.c_str(), stdout);
}

void writeNewFile(const fs::path& target, const std::vector<uint8_t>& bytes)
{
    // O_NOFOLLOW makes open fail with ELOOP when the final component is a link, so a planted link
    // is refused, not followed. Writes are retried after EINTR, and a zero or failed write ends
    // the loop, with the short count becoming an error. The descriptor is closed before that
    // check.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == ELOOP)
        throw ToolError{quoted(target) + " is a symbolic link; nothing is written through it"};
    if (fd < 0)
        throw ToolError{"cannot write " + quoted(target) + ": " + std::strerror(errno)};
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    const bool closed = ::close(fd) == 0;
    if (done != bytes.size() || !closed)
        throw ToolError{"cannot write " + quoted(target)};
}

void extract(const fs::path& path, const fs::path& root)
{
    ArchiveHandle handle{openOrReport(path, ZipArchive::Mode::ReadOnly)};
    for (const EntryKey& key : handle.archive->listEntries(true)) {
        const auto bytes = readOrReport(*handle.archive, key);
        // Tag folders and names are checked path-safe when the archive opens.
        const fs::path folder = root / tagFolderOf(key);
        std::error_code error;
        // A link planted below the target folder would carry the writes elsewhere.
        for (fs::path below = root; const fs::path& part : fs::path(tagFolderOf(key))) {
            below /= part;
            if (fs::is_symlink(below, error))
                throw ToolError{quoted(below) + " is a symbolic link; nothing is written through it"};
        }
        fs::create_directories(folder, error);
        if (error)
            throw ToolError{"cannot create " + quoted(folder) + ": " + error.message()};
        writeNewFile(folder / key.name, bytes);
    }
}

void identifier(const fs::path& path, const char* text)
{
    // Without hex text, a read-only open prints the 16 bytes as 32 hex digits. Otherwise the text
    // is parsed before opening, so bad hex never touches the file, and the new identifier is set
    // and committed through an update open.
    if (!text) {
        ArchiveHandle handle{openOrReport(path, ZipArchive::Mode::ReadOnly)};
        uint8_t id[16];
        handle.archive->getIdentifier(id);
        std::printf("%s\n", formatHexBytes(id, sizeof id).c_str());
        return;
    }
    auto id = parseIdentifierHex(text);
    if (!id)
        throw ToolError{"the identifier must be 32 hex digits"};
    ArchiveHandle handle{openOrReport(path, ZipArchive::Mode::Update)};
    if (!handle.archive->setIdentifier(id->data()) || !handle.archive->commit())
        throw AlreadyReported{};
}

int run(int argc, char** argv)
{
    // Dispatches on the first argument and the exact argument count; any mismatch throws the usage
    // line.
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "pack" && argc == 4)
        pack(argv[2], argv[3]);
    else if (command == "list" && argc == 3)
        list(argv[2]);
    else if (command == "extract" && argc == 4)
        extract(argv[2], argv[3]);
    else if (command == "id" && (argc == 3 || argc == 4))
        identifier(argv[2], argc == 4 ? argv[3] : nullptr);
    else
        throw ToolError{kUsage};
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Each caught failure returns 1. ToolError and std::exception messages get the tool prefix,
    // while AlreadyReported prints nothing because the library has written its line.
    try {
        return run(argc, argv);
    } catch (const ToolError& error) {
        std::fprintf(stderr, "archive-tool: %s\n", error.message.c_str());
    } catch (const AlreadyReported&) {
    } catch (const std::exception& error) {
        std::fprintf(stderr, "archive-tool: %s\n", error.what());
    }
    return 1;
}
