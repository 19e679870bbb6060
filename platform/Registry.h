// The current user's registry: keys named by paths such as
// "Software\\Trovik\\ZK3Editor" holding typed values, kept in one text file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class RegistryType : uint32_t {
    Text = 1,      // 8-bit text; always stored with exactly one terminating zero
    Binary = 3,
    Number32 = 4,  // 4 bytes, little-endian
};

enum class RegistryStatus {
    Ok,
    NotFound,  // no such key, value, or enumeration index
    MoreData,  // the caller's buffer is too small; the size tells what is needed
    Error,     // the store could not be read or written
};

// The whole store. Key paths and value names compare without regard to ASCII
// case, as callers spell them in different ways. Every change is written to
// disk at once (temporary file, then rename), under a lock file so that two
// processes do not lose each other's changes. The file is edited by hand:
// a line that cannot be read is skipped, and the original file is kept as a
// numbered backup before the first write. A read-only file is never replaced.
// A file larger than maxFileSize is damaged and read as empty; before the
// first write it is moved whole, within its folder, to the first free backup
// name (nothing is written when it cannot be). A link to such a file leaves
// it as it is: the store is neither read nor written, as with a path that
// names no regular file (after links).
class RegistryStore {
public:
    static constexpr size_t maxFileSize = 16 * 1024 * 1024;

    explicit RegistryStore(std::string path);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // The file named by ZK3_REGISTRY, else $XDG_CONFIG_HOME/Trovik/registry.ini
    // (~/.config when XDG_CONFIG_HOME is unset).
    static std::string defaultPath();
    // The process-wide store at defaultPath(), made on first use.
    static RegistryStore& current();

    const std::string& path() const { return path_; }

    // Creates the key (and the keys above it) when missing; an existing key
    // keeps its class. False only when the store cannot be written.
    bool createKey(std::string_view key, std::string_view keyClass);
    bool keyExists(std::string_view key);
    // The class the key was created with ("" when none or no such key).
    std::string keyClass(std::string_view key);

    // Reads a value. `data` may be null to ask only for type and size.
    // On entry *size is the buffer's capacity; on Ok and MoreData it is set to
    // the value's size. On MoreData the buffer is left untouched.
    RegistryStatus queryValue(std::string_view key, std::string_view name, RegistryType* type,
                              void* data, uint32_t* size);

    // Creates or replaces a value in an existing key (NotFound when the key is
    // missing).
    RegistryStatus setValue(std::string_view key, std::string_view name, RegistryType type,
                            const void* data, uint32_t size);

    // The value at `index`, in the order values were first created (stable
    // across saves). `nameCapacity` counts the terminating zero; on Ok it is set
    // to the name's length without it. `data` may be null. NotFound past the
    // end; MoreData when the name or the data does not fit.
    RegistryStatus enumValue(std::string_view key, uint32_t index, char* name,
                             uint32_t* nameCapacity, RegistryType* type, void* data,
                             uint32_t* dataSize);

    // Number of values of a key (0 when the key is missing).
    uint32_t valueCount(std::string_view key);

    // From deferWrites on, changes stay in memory (and are seen by reads)
    // until writeDeferred writes them all at once.
    void deferWrites();
    bool writeDeferred();

private:
    struct Data;
    Data* d_;
    std::string path_;
};

// A key opened in a store, shaped as the configuration code uses it. Copyable;
// the store must outlive it.
class RegistryKey {
public:
    RegistryKey() = default;

    // Opens the key, creating it with `keyClass` when missing.
    static bool create(RegistryKey& out, std::string_view key, std::string_view keyClass,
                       RegistryStore& store = RegistryStore::current());
    // Opens an existing key.
    static bool open(RegistryKey& out, std::string_view key,
                     RegistryStore& store = RegistryStore::current());

    bool isOpen() const { return store_ != nullptr; }
    void close() { store_ = nullptr; path_.clear(); }
    const std::string& path() const { return path_; }

    RegistryStatus queryValue(std::string_view name, RegistryType* type, void* data,
                              uint32_t* size) const;
    RegistryStatus setValue(std::string_view name, RegistryType type, const void* data,
                            uint32_t size) const;
    RegistryStatus enumValue(uint32_t index, char* name, uint32_t* nameCapacity,
                             RegistryType* type, void* data, uint32_t* dataSize) const;

private:
    RegistryStore* store_ = nullptr;
    std::string path_;
};

} // namespace platform
