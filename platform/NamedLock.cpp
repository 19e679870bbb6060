/*
 * Implements the single-instance lock. The constructors only build a lock-file path from a
 * sanitised name and a folder. acquire opens that file and polls a non-blocking exclusive flock
 * until a deadline, and release or the destructor unlocks and closes it. The descriptor in fd_ is
 * the whole ownership state, and failure_ holds text only for errors other than contention.
 */
#include "platform/NamedLock.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// Every byte outside the allowed set becomes '_', so a name never holds '/'. For example "../x"
// becomes ".._x", and ".." alone becomes "_..".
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

std::string defaultFolder() {
    // The runtime folder is used only when it is set to an absolute path, so the lock never
    // depends on the working directory.
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && run[0] == '/')
        return run;
    std::string state;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/') {
        state = xdg;
    } else {
        std::string home;
        if (const char* h = std::getenv("HOME"); h && *h)
            home = h;
        else if (passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
        // With no HOME and no password entry, home stays empty and the folder becomes
        // "/.local/state".
        state = home + "/.local/state";
    }
    return state + "/Trovik";
}

} // namespace

NamedLock::NamedLock(std::string_view name) : path_(defaultFolder() + "/" + safeFileName(name) + ".lock") {}

NamedLock::NamedLock(std::string_view name, const std::string& folder)
    : path_(folder + "/" + safeFileName(name) + ".lock") {}

NamedLock::~NamedLock() {
    release();
}

bool NamedLock::acquire(uint32_t timeoutMs) {
    if (fd_ >= 0)
        return true;
    failure_.clear();
    std::error_code ignored;
    std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    // A missing folder is created and restricted to its owner, while an existing folder's mode is
    // left as it is.
    if (!std::filesystem::exists(folder, ignored)) {
        std::filesystem::create_directories(folder, ignored);
        ::chmod(folder.c_str(), 0700);
    }
    // O_NOFOLLOW: a planted symbolic link must not redirect the open.
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        failure_ = "cannot open the lock file " + path_ + ": " + std::strerror(errno);
        return false;
    }
    // A timeout of 0 puts the deadline at now, so the loop makes exactly one attempt.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return true;
        }
        // Contention and interruption are retried every 2 ms. Any other error ends the wait with
        // failure_ set, while running out of time leaves failure_ empty.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            failure_ = "cannot lock " + path_ + ": " + std::strerror(errno);
            break;
        }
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
