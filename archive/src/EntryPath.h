// How an entry (tag, name, optional language) is spelled as a path inside the
// ZIP container: "TAG/name" or "lang-XXXX/TAG/name".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct EntryKey {
    uint32_t tag = 0;
    std::string name;
    std::optional<uint16_t> language;

    bool operator==(const EntryKey&) const = default;
};

// Names fill a 32-byte buffer with their terminating NUL.
constexpr std::size_t kMaxEntryNameLength = 31;

// A name is 1 to 31 bytes, no control characters, no path separators, and not
// "." or "..", so that it can become a file name on extraction.
bool isValidEntryName(const std::string& name);

// Four characters when every one is a letter, a digit, '_' or '-', otherwise
// eight lower-case hex digits.
std::string encodeTag(uint32_t tag);
// Accepts only the spelling encodeTag produces, so one entry has one path.
std::optional<uint32_t> decodeTag(const std::string& text);

std::string encodeEntryPath(const EntryKey& key);
std::optional<EntryKey> decodeEntryPath(const std::string& path);

// Tag text as the user writes it for archive-tool: four characters as they
// stand, or eight hex digits in either case.
std::optional<uint32_t> parseUserTag(const std::string& text);
std::optional<uint16_t> parseLanguageFolder(const std::string& text);
std::string encodeLanguageFolder(uint16_t language);
