/*
 * Builds the end-of-central-directory record (22 bytes plus the comment), which alone forms a ZIP
 * with no entries. It writes that record to a randomly named file beside the target and then
 * renames the file over the target. Up to eight names are tried, and each is opened exclusively.
 */
#include "EmptyArchiveFile.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

namespace {

void putLittle16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

std::string temporaryNameBeside(const std::string& path)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = path + ".";
    for (int i = 0; i < 6; ++i)
        name.push_back(kLetters[random() % (sizeof kLetters - 1)]);
    return name;
}

} // namespace

bool writeEmptyArchiveFile(const std::string& path, const std::string& comment)
{
    // The record stores the comment length in 16 bits.
    if (comment.size() > 0xffff)
        return false;
    // End of central directory record: no disks, no entries, no directory.
    std::vector<uint8_t> bytes = {'P', 'K', 5, 6};
    // These are the two disk numbers and both entry counts, each 16 bits.
    for (int i = 0; i < 4; ++i)
        putLittle16(bytes, 0);
    // The directory size and offset are two 32-bit zeros, written as four 16-bit halves.
    for (int i = 0; i < 4; ++i)
        putLittle16(bytes, 0);
    putLittle16(bytes, uint16_t(comment.size()));
    bytes.insert(bytes.end(), comment.begin(), comment.end());

    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string temporary = temporaryNameBeside(path);
        // "x": never reuse a file someone else just made.
        std::FILE* file = std::fopen(temporary.c_str(), "wbx");
        if (!file)
            continue;
        bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        ok = std::fclose(file) == 0 && ok;
        std::error_code error;
        if (ok)
            std::filesystem::rename(temporary, path, error);
        // Removing the temporary file keeps a failed write from leaving a stray file; the target
        // is not touched.
        if (!ok || error) {
            std::filesystem::remove(temporary, error);
            return false;
        }
        return true;
    }
    return false;
}
