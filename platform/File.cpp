/*
 * Thin POSIX layer over plain file descriptors. Most calls turn the path native and, through
 * findCaseInsensitive, case-fix it when it does not exist as written; moveFile's target and
 * replaceFileWhole are only made native. Reads, writes, seeks and closes work on the returned
 * descriptor and retry calls interrupted by a signal. Whole-file replacement writes a temporary
 * file beside the target and renames it over the target. Folder listing matches names against '*'
 * and '?' patterns with ASCII-only case folding.
 */
#include "platform/File.h"

#include "platform/AsciiCase.h"
#include "platform/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

namespace platform {

// A path written either way, case-fixed when it does not exist as written.
static std::string resolvePath(const std::string& path)
{
    return findCaseInsensitive(nativePath(path));
}

FileHandle openFile(const std::string& path, FileAccess access)
{
    std::string native = resolvePath(path);
    // Not blocking: opening a named pipe for reading would wait for a writer
    // before the type check below could refuse it.
    int flags = O_CLOEXEC | O_NONBLOCK;
    // Writing creates the file or truncates it to empty; mode 0666 is further reduced by the
    // process umask.
    if (access == FileAccess::ReadExisting)
        flags |= O_RDONLY;
    else
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    int fd;
    do {
        fd = ::open(native.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return invalidFileHandle;
    // Only regular files are files here: a folder or a device is refused.
    struct stat st;
    // F_SETFL 0 clears O_NONBLOCK again once the type is known, so later reads and writes block
    // normally.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return invalidFileHandle;
    }
    return fd;
}

int32_t readFile(FileHandle file, void* buffer, int32_t size)
{
    if (file < 0 || size < 0 || (size > 0 && !buffer))
        return -1;
    ssize_t done;
    do {
        done = ::read(file, buffer, size_t(size));
    } while (done < 0 && errno == EINTR);
    return done < 0 ? -1 : int32_t(done);
}

int32_t writeFile(FileHandle file, const void* buffer, int32_t size)
{
    if (file < 0 || size < 0 || (size > 0 && !buffer))
        return -1;
    const char* bytes = static_cast<const char*>(buffer);
    int32_t total = 0;
    // Unlike readFile, this loops until every byte is written, so success returns size.
    while (total < size) {
        ssize_t done = ::write(file, bytes + total, size_t(size - total));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        total += int32_t(done);
    }
    return total;
}

int64_t seekFile(FileHandle file, int64_t offset, int origin)
{
    int whence;
    switch (origin) {
    // Origins follow the C stdio order: 0 start, 1 current, 2 end; any other origin fails before
    // the handle is checked.
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: return -1;
    }
    if (file < 0)
        return -1;
    off_t result = ::lseek(file, off_t(offset), whence);
    return result < 0 ? -1 : int64_t(result);
}

FileHandle duplicateFile(FileHandle file)
{
    if (file < 0)
        return invalidFileHandle;
    // The copy shares the file offset with the original and is closed on exec.
    int fd = ::fcntl(file, F_DUPFD_CLOEXEC, 0);
    return fd < 0 ? invalidFileHandle : fd;
}

void closeFile(FileHandle file)
{
    if (file >= 0)
        ::close(file);
}

static uint32_t attributesOf(const struct stat& st)
{
    // Only the owner's write bit decides read-only, and every non-folder is reported with the
    // archive attribute.
    uint32_t attributes = S_ISDIR(st.st_mode) ? fileAttributeDirectory : fileAttributeArchive;
    if (!(st.st_mode & S_IWUSR))
        attributes |= fileAttributeReadOnly;
    return attributes;
}

uint32_t fileAttributes(const std::string& path)
{
    struct stat st;
    if (::stat(resolvePath(path).c_str(), &st) != 0)
        return invalidFileAttributes;
    return attributesOf(st);
}

bool moveFile(const std::string& from, const std::string& to)
{
    std::string target = nativePath(to);
    // Moving never replaces an existing file.
    struct stat st;
    // lstat, so a dangling link at the target also counts as existing.
    if (::lstat(target.c_str(), &st) == 0)
        return false;
    return ::rename(resolvePath(from).c_str(), target.c_str()) == 0;
}

std::string followLinks(const std::string& path)
{
    std::filesystem::path current(path);
    std::error_code ec;
    // The 40-hop bound ends a loop of links. A relative link target is taken from the link's own
    // folder, e.g. "/d/a" pointing to "b" becomes "/d/b". On an error, the last path reached is
    // returned.
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(current, ec); ++hops) {
        std::filesystem::path next = std::filesystem::read_symlink(current, ec);
        if (ec)
            break;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current.string();
}

bool replaceFileWhole(const std::string& path, const void* data, size_t size)
{
    return replaceNativeFileWhole(nativePath(path), data, size);
}

bool replaceNativeFileWhole(const std::string& path, const void* data, size_t size, unsigned newFileMode)
{
    if (size > 0 && !data)
        return false;
    // A rename would replace the link itself and leave the file it names old.
    const std::string target = followLinks(path);
    struct stat st;
    const bool existed = ::stat(target.c_str(), &st) == 0;
    // A folder or device at the path is refused; a missing file is created.
    if (existed && !S_ISREG(st.st_mode))
        return false;
    static std::atomic<unsigned> counter{0};
    int fd = -1;
    std::string part;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        // The temporary file lies beside the target, so the rename stays within one file system.
        // Process id and counter keep concurrent writers apart, and O_EXCL refuses a name already
        // taken. Only EEXIST leads to another try, up to 16 in all.
        part = target + "." + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".part";
        fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode_t(newFileMode));
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    // An existing file's permission bits carry over to the replacement; a new file gets
    // newFileMode.
    bool ok = !existed || ::fchmod(fd, st.st_mode & 07777) == 0;
    const char* bytes = static_cast<const char*>(data);
    for (size_t done = 0; ok && done < size;) {
        const ssize_t wrote = ::write(fd, bytes + done, size - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        ok = wrote > 0;
        done += ok ? size_t(wrote) : 0;
    }
    // fsync before the rename puts the new contents on disk before the name points at them. On the
    // next line close is evaluated first, so the descriptor is closed even after a failure.
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    // rename replaces the target in one step, so readers see either the old or the new file. On
    // any failure the temporary file is removed and the target stays as it was.
    if (!ok || ::rename(part.c_str(), target.c_str()) != 0) {
        ::unlink(part.c_str());
        return false;
    }
    return true;
}

bool deleteFile(const std::string& path)
{
    std::string native = resolvePath(path);
    struct stat st;
    // lstat: a link is deleted itself, not what it points to, and folders are refused.
    if (::lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(native.c_str()) == 0;
}

int64_t freeDiskSpace(const std::string& path)
{
    struct statvfs fs;
    if (::statvfs(resolvePath(path).c_str(), &fs) != 0)
        return -1;
    // Blocks free to unprivileged users times the fragment size; e.g. 1000 blocks of 4096 bytes
    // give 4096000.
    return int64_t(fs.f_bavail) * int64_t(fs.f_frsize);
}

static int64_t nanoseconds(const struct timespec& t)
{
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The birth time where the file system keeps one, the status-change time otherwise.
static int64_t creationTimeOf(int dirFd, const char* name, const struct stat& st)
{
#ifdef STATX_BTIME
    struct statx sx;
    // Nanoseconds since the epoch. The mask is checked because a file system may leave the birth
    // time unreported even when asked for it.
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        return int64_t(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
#else
    (void)dirFd;
    (void)name;
#endif
    return nanoseconds(st.st_ctim);
}

static bool matchFrom(const char* p, const char* n)
{
    // Iterative match with one backtrack point for the last '*'.
    const char* starP = nullptr;
    const char* starN = nullptr;
    // '?' matches any one character, and other characters compare ASCII-case-insensitively; on a
    // mismatch, the last '*' takes one more name character. Example: "a*c" against "abbc": the
    // star first matches nothing, 'c' fails against each 'b' as the star grows, then 'c' matches.
    while (*n) {
        if (*p == '*') {
            starP = p++;
            starN = n;
        } else if (*p == '?' || (*p && asciiLower(*p) == asciiLower(*n))) {
            ++p;
            ++n;
        } else if (starP) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest of the name.
    while (*p == '*')
        ++p;
    return *p == 0;
}

bool matchesWildcard(const std::string& pattern, const std::string& name)
{
    // Both catch-all patterns match every name, including names without a dot.
    if (pattern == "*.*" || pattern == "*")
        return true;
    if (matchFrom(pattern.c_str(), name.c_str()))
        return true;
    // As on the system the data comes from: "x.*" also matches "x", and "*."
    // matches names without a dot.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos)
        return matchFrom(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
    if (pattern.size() >= 1 && pattern.back() == '.' && name.find('.') == std::string::npos)
        return matchFrom(pattern.substr(0, pattern.size() - 1).c_str(), name.c_str());
    return false;
}

bool findFiles(const std::string& searchPath, std::vector<FoundFile>& found)
{
    std::string native = nativePath(searchPath);
    size_t slash = native.rfind('/');
    // The folder keeps its trailing slash, and a bare pattern searches the current folder. Only
    // the folder is case-fixed; the pattern is matched as written.
    std::string folder = slash == std::string::npos ? "." : native.substr(0, slash + 1);
    std::string pattern = slash == std::string::npos ? native : native.substr(slash + 1);
    if (pattern.empty())
        return false;
    folder = findCaseInsensitive(folder);

    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    int dirFd = ::dirfd(dir);
    while (dirent* entry = ::readdir(dir)) {
        // readdir also yields "." and "..", which a pattern such as "*" matches.
        if (!matchesWildcard(pattern, entry->d_name))
            continue;
        struct stat st;
        // fstatat with flags 0 follows links, so a link is described by what it points to; entries
        // that cannot be stat'ed, such as dangling links, are skipped.
        if (::fstatat(dirFd, entry->d_name, &st, 0) != 0)
            continue;
        FoundFile file;
        file.name = entry->d_name;
        file.attributes = attributesOf(st);
        file.size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
        file.creationTime = creationTimeOf(dirFd, entry->d_name, st);
        file.accessTime = nanoseconds(st.st_atim);
        // Results are appended; found is not cleared first.
        found.push_back(std::move(file));
    }
    ::closedir(dir);
    return true;
}

void ensureStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        // Only a descriptor that is really closed (EBADF) is filled; any other result leaves it
        // alone.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open gives the lowest free descriptor: this one.
        int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        // Lower descriptors were filled first, so open normally lands on this one; any number
        // above 2 is closed again.
        if (opened > 2)
            ::close(opened);
    }
}

} // namespace platform
