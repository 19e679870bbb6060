#include "platform/NamedLock.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

std::string safeFileName(std::string_view name) {
    std::string out;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '_' || c == '-';
        out += ok ? c : '_';
    }
    // "." and ".." would name folders, not files.
    if (out.empty() || out.find_first_not_of('.') == std::string::npos)
        out.insert(0, "_");
    return out;
}

std::string defaultFolder(bool& shared) {
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        shared = false;
        return run;
    }
    shared = true;
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp)
        return tmp;
    return "/tmp";
}

} // namespace

NamedLock::NamedLock(std::string_view name) {
    bool shared = false;
    std::string folder = defaultFolder(shared);
    std::string file = safeFileName(name) + ".lock";
    // In a folder every user writes to, the user id keeps users apart.
    if (shared)
        file = "zk3-" + std::to_string(static_cast<unsigned long>(getuid())) + "-" + file;
    path_ = folder + "/" + file;
}

NamedLock::NamedLock(std::string_view name, const std::string& folder)
    : path_(folder + "/" + safeFileName(name) + ".lock") {}

NamedLock::~NamedLock() {
    release();
}

bool NamedLock::acquire(uint32_t timeoutMs) {
    if (fd_ >= 0)
        return true;
    // O_NOFOLLOW: a planted symbolic link must not redirect the open.
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(fd);
    return false;
}

void NamedLock::release() {
    if (fd_ < 0)
        return;
    // The file stays: removing it would let a waiter lock an unlinked inode
    // while a newcomer locks a fresh file of the same name.
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

} // namespace platform
