// Builds the string-table entries from a readable list of texts.
//   stabc STRINGS OUTDIR
// STRINGS: one text a line, "ID text" with ID in decimal (1 to 65535); "\n"
// and "\\" in the text stand for a line feed and a backslash; '#' starts a
// comment line. Entry n (file OUTDIR/%08x) holds the texts of ids 16n to
// 16n + 15: sixteen 32-bit end offsets, then the texts without terminators.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

constexpr size_t maxText = 8191; // the lookup's result buffer cuts longer texts

bool unescape(const std::string& in, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out.push_back(in[i]);
            continue;
        }
        if (++i == in.size())
            return false;
        if (in[i] == 'n')
            out.push_back('\n');
        else if (in[i] == '\\')
            out.push_back('\\');
        else
            return false;
    }
    return true;
}

void putU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: stabc STRINGS OUTDIR\n");
        return 1;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "stabc: cannot read %s\n", argv[1]);
        return 1;
    }
    std::map<uint32_t, std::string> texts;
    std::string line;
    int lineNo = 0;
    bool ok = true;
    auto bad = [&](const char* why) {
        std::fprintf(stderr, "%s:%d: %s\n", argv[1], lineNo, why);
        ok = false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#')
            continue;
        if (line.find('\r') != std::string::npos) {
            bad("carriage return in the source");
            continue;
        }
        size_t space = line.find(' ');
        std::string idText = line.substr(0, space);
        if (idText.empty() || idText.size() > 5 || idText.find_first_not_of("0123456789") != std::string::npos) {
            bad("expected a decimal text id");
            continue;
        }
        uint32_t id = uint32_t(std::stoul(idText));
        if (id == 0 || id > 0xFFFF) {
            bad("text id must be 1 to 65535 (0 means no text)");
            continue;
        }
        std::string text;
        if (!unescape(space == std::string::npos ? std::string() : line.substr(space + 1), text)) {
            bad("unknown escape");
            continue;
        }
        if (text.size() > maxText) {
            bad("text longer than 8191 characters");
            continue;
        }
        if (!texts.emplace(id, text).second)
            bad("text id given twice");
    }
    if (!ok)
        return 1;

    // Start from an empty folder so that a text removed from the list leaves no stale entry.
    std::filesystem::remove_all(argv[2]);
    std::filesystem::create_directories(argv[2]);
    std::map<uint32_t, std::map<uint32_t, std::string>> entries;
    for (const auto& [id, text] : texts)
        entries[id >> 4][id & 0xF] = text;
    for (const auto& [number, slots] : entries) {
        std::string header, body;
        for (uint32_t i = 0; i < 16; ++i) {
            if (auto it = slots.find(i); it != slots.end())
                body += it->second;
            putU32(header, uint32_t(body.size()));
        }
        char name[16];
        std::snprintf(name, sizeof name, "%08x", number);
        std::ofstream out(std::filesystem::path(argv[2]) / name, std::ios::binary | std::ios::trunc);
        out << header << body;
        if (!out) {
            std::fprintf(stderr, "stabc: cannot write %s\n", name);
            return 1;
        }
    }
    return 0;
}
