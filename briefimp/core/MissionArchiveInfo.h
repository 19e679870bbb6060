// One listed mission archive: where it is, the name its entries share, and
// the entries 'head' and 'mssn' as read, which Save writes back.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

struct MissionArchiveInfo {
    static constexpr size_t headerSize = 112;
    static constexpr size_t blockASize = 1138;
    static constexpr size_t blockBSize = 258;
    static constexpr size_t missionIdOffset = 1024;
    static constexpr size_t imageNameOffset = 1040;
    static constexpr size_t imageNameSize = 16;

    MissionArchiveInfo() { std::memcpy(missionBlockA.data() + missionIdOffset, "mission-0", 10); }

    // The image name field as text: up to its first zero byte, at most 16 bytes.
    std::string imageName() const
    {
        const char* p = reinterpret_cast<const char*>(missionBlockA.data() + imageNameOffset);
        return std::string(p, strnlen(p, imageNameSize));
    }

    std::string archivePath;
    std::string fileName;
    std::string entryName;
    std::array<uint8_t, headerSize> header{};
    std::array<uint8_t, blockASize> missionBlockA{};
    std::array<uint8_t, blockBSize> missionBlockB{};
    std::string title;
};
