// A named lock that keeps a second instance of the program out. It is an
// exclusive flock on a lock file, so the kernel frees it when the owner dies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class NamedLock {
public:
    // The lock file lives in $XDG_RUNTIME_DIR, else in the user's state folder
    // ($XDG_STATE_HOME or ~/.local/state, then "Trovik"): never in a folder
    // other users can write to. Characters other than letters, digits, '.',
    // '_' and '-' in the name become '_', so a name cannot leave that folder.
    explicit NamedLock(std::string_view name);
    // The same, in a folder of the caller's choice (tests).
    NamedLock(std::string_view name, const std::string& folder);
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // Waits up to `timeoutMs` milliseconds for the lock; 0 tries once. True
    // when this object owns it (also when it already did). When false,
    // failure() is empty if another holder has it, else it says why the lock
    // could not be made at all.
    bool acquire(uint32_t timeoutMs);
    const std::string& failure() const { return failure_; }
    void release();
    bool isOwned() const { return fd_ >= 0; }

    const std::string& filePath() const { return path_; }

private:
    std::string path_;
    std::string failure_;
    int fd_ = -1;
};

} // namespace platform
