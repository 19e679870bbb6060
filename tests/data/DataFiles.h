// Shared helpers of the game data tests: where the build puts the data, small
// little-endian readers, a fresh temporary folder, running a build tool, and
// whether two control rectangles overlap.
#pragma once

#include "functional/render/Rect.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace datatest {

inline std::filesystem::path stageDir()
{
    return std::filesystem::path(ZK3_BINARY_DIR) / "data" / "stage";
}

inline std::filesystem::path archivePath()
{
    return std::filesystem::path(ZK3_BINARY_DIR) / "data" / "zk3.ca";
}

inline std::filesystem::path toolPath(const char* name)
{
    return std::filesystem::path(ZK3_BINARY_DIR) / "tools" / name;
}

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline uint32_t u32At(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uint8_t(bytes.at(at + size_t(i)));
    return v;
}

inline uint16_t u16At(const std::string& bytes, size_t at)
{
    return uint16_t(uint8_t(bytes.at(at)) | uint8_t(bytes.at(at + 1)) << 8);
}

// A NUL-terminated text inside a fixed field.
inline std::string textAt(const std::string& bytes, size_t at, size_t width)
{
    std::string field = bytes.substr(at, width);
    return field.substr(0, field.find('\0'));
}

// True when every line feed follows a carriage return and every carriage
// return precedes a line feed: the only line ends the game's readers accept.
inline bool hasOnlyCrLf(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            return false;
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            return false;
    }
    return true;
}

class TempDir {
public:
    TempDir()
    {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("zk3-data-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Runs a build tool with its output silenced; the exit code, -1 when it did not run.
inline int runTool(const char* tool, const std::string& arguments)
{
    std::string command = "'" + toolPath(tool).string() + "' " + arguments + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    // The wait status of std::system: low seven bits a signal, the exit code above.
    if (status == -1 || (status & 0x7F) != 0)
        return -1;
    return (status >> 8) & 0xFF;
}

inline std::string quoted(const std::filesystem::path& p)
{
    return "'" + p.string() + "'";
}

// Sharing some area; rectangles that only touch do not overlap.
inline bool overlaps(const Rect& a, const Rect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

} // namespace datatest
