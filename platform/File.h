// Files and folders for the archive file system and the logs: open, read,
// write, seek, duplicate, attributes, folder listing, move, delete, free space.
// Every path may be written the Windows way; it goes through nativePath, and a
// name missing as written is looked up again case-insensitively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

using FileHandle = int;
constexpr FileHandle invalidFileHandle = -1;

enum class FileAccess {
    ReadExisting,       // read only; fails when the file does not exist
    CreateReadWrite,    // read and write; creates the file or cuts it to length 0
};

FileHandle openFile(const std::string& path, FileAccess access);
// Both return the byte count, or -1 on failure.
int32_t readFile(FileHandle file, void* buffer, int32_t size);
int32_t writeFile(FileHandle file, const void* buffer, int32_t size);
// origin: 0 start, 1 current, 2 end. Returns the new position, -1 on failure.
int64_t seekFile(FileHandle file, int64_t offset, int origin);
// A second handle to the same open file: the two share one position.
FileHandle duplicateFile(FileHandle file);
void closeFile(FileHandle file);

// Attribute bits as the program's data and listings expect them.
constexpr uint32_t fileAttributeReadOnly = 0x01;
constexpr uint32_t fileAttributeDirectory = 0x10;
constexpr uint32_t fileAttributeArchive = 0x20;
constexpr uint32_t invalidFileAttributes = 0xFFFFFFFFu;

// A plain folder reads exactly fileAttributeDirectory; invalidFileAttributes
// when the path does not exist.
uint32_t fileAttributes(const std::string& path);

bool moveFile(const std::string& from, const std::string& to);
// Writes the file whole or not at all: the bytes go to a new file beside it,
// which is renamed over it only once every byte is on disk; on any failure an
// earlier file of that name is left as it was and nothing else stays behind.
// A symbolic link stays a link and the file it names takes the bytes; an
// earlier file's permissions are kept. Safe on any thread.
bool replaceFileWhole(const std::string& path, const void* data, size_t size);
// The same for a path taken as it stands (no Windows form translated); a file
// it creates gets `newFileMode`, less the umask.
bool replaceNativeFileWhole(const std::string& path, const void* data, size_t size, unsigned newFileMode = 0666);
// The file a chain of symbolic links ends at, whether or not it exists yet.
std::string followLinks(const std::string& path);
bool deleteFile(const std::string& path);
// Bytes free for the user on the file system holding path; -1 on failure.
int64_t freeDiskSpace(const std::string& path);

struct FoundFile {
    std::string name;       // without the folder
    uint32_t attributes;
    uint64_t size;          // 0 for folders
    int64_t creationTime;   // nanoseconds since 1970; grows with time
    int64_t accessTime;
};

// Lists the entries of the folder named by everything before the last
// separator of searchPath whose names match its last component, a wildcard
// pattern with '*' and '?' compared case-insensitively ("*.*" matches every
// name, with or without a dot). "." and ".." are reported as folders. Returns
// false when the folder cannot be read.
bool findFiles(const std::string& searchPath, std::vector<FoundFile>& found);

bool matchesWildcard(const std::string& pattern, const std::string& name);

// Opens /dev/null on whichever of descriptors 0, 1 and 2 is closed, so that
// the next file opened cannot become standard output or error by accident.
void ensureStandardDescriptors();

} // namespace platform
