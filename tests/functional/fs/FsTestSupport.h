// Small fixtures for the file-system tests: a fresh folder per test, files in
// memory, and a root system that replaces the process-wide one for a test.
#pragma once

#include "functional/fs/FSFile.h"
#include "functional/fs/FSRootSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fstest {

class TempFolder {
public:
    TempFolder()
    {
        std::random_device random;
        for (;;) {
            path_ = std::filesystem::temp_directory_path() / ("zk3-fs-" + std::to_string(random()));
            if (std::filesystem::create_directory(path_))
                break;
        }
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

    void write(const std::string& relative, const std::string& bytes) const
    {
        std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }

    std::string read(const std::string& relative) const
    {
        std::ifstream in(path_ / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path path_;
};

// A read-only file over bytes in memory, positioned like a disk file.
class MemoryFile : public FSFile {
public:
    explicit MemoryFile(std::string bytes) : bytes(std::move(bytes)) {}

    int32_t read(void* buffer, int32_t size) override
    {
        if (size <= 0 || position >= int64_t(bytes.size()))
            return 0;
        int32_t count = int32_t(std::min<int64_t>(size, int64_t(bytes.size()) - position));
        std::memcpy(buffer, bytes.data() + position, size_t(count));
        position += count;
        return count;
    }
    int32_t seek(int32_t offset, int origin) override
    {
        int64_t base = origin == 0 ? 0 : origin == 1 ? position : origin == 2 ? int64_t(bytes.size()) : -1;
        if (base < 0 || base + offset < 0)
            return -1;
        position = base + offset;
        return int32_t(position);
    }

private:
    std::string bytes;
    int64_t position = 0;
};

// Installs a fresh root system as the process-wide one for the test's life.
class RootSystemScope {
public:
    RootSystemScope() : previous(theRootSystem) { theRootSystem = &root; }
    ~RootSystemScope() { theRootSystem = previous; }
    FSRootSystem& operator*() { return root; }
    FSRootSystem* operator->() { return &root; }

private:
    FSRootSystem root;
    FSRootSystem* previous;
};

// Everything a file delivers from its current position to its end.
inline std::string readAll(FSFile& file)
{
    std::string result;
    char chunk[100];
    while (int32_t count = file.read(chunk, sizeof chunk))
        result.append(chunk, size_t(count));
    return result;
}

inline std::string le32(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

} // namespace fstest
