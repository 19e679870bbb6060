/*
 * Spells entry keys as container paths and reads them back. Any spelling other than the one
 * encoding produces is rejected, so each entry has one path. decodeEntryPath takes off an optional
 * lang-XXXX folder, decodes the tag segment and checks the rest as a name. parseUserTag is the
 * looser reading for typed input.
 */
#include "EntryPath.h"

#include "HexText.h"

#include <cstdio>

namespace {

bool isSafeTagChar(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

int hexValue(char c, bool allowUpper)
{
    // Refusing 'A' to 'F' makes upper-case hex an invalid spelling of a stored tag.
    if (!allowUpper && c >= 'A' && c <= 'F')
        return -1;
    return hexDigitValue(c);
}

std::optional<uint32_t> parseHex(const std::string& text, std::size_t digits, bool allowUpper)
{
    if (text.size() != digits)
        return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        int v = hexValue(c, allowUpper);
        if (v < 0)
            return std::nullopt;
        value = (value << 4) | uint32_t(v);
    }
    return value;
}

const char kLanguagePrefix[] = "lang-";

} // namespace

bool isValidEntryName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxEntryNameLength || name == "." || name == "..")
        return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return false;
    }
    return true;
}

std::string encodeTag(uint32_t tag)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        unsigned char c = uint8_t(tag >> shift);
        // Stopping at the first unsafe byte leaves fewer than four characters, which selects hex
        // below. For example, makeArchiveTag('D','A','T','A') gives "DATA", but a tag whose third
        // byte is '/' gives eight hex digits.
        if (!isSafeTagChar(c))
            break;
        text.push_back(char(c));
    }
    if (text.size() == 4)
        return text;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", tag);
    return hex;
}

std::optional<uint32_t> decodeTag(const std::string& text)
{
    std::optional<uint32_t> tag;
    if (text.size() == 4) {
        uint32_t value = 0;
        for (unsigned char c : text)
            value = (value << 8) | c;
        tag = value;
    } else {
        tag = parseHex(text, 8, false);
    }
    // A four-character text containing an unsafe byte re-encodes as hex, and hex that spells an
    // all-safe tag re-encodes as letters; either mismatch is refused.
    if (tag && encodeTag(*tag) != text)
        return std::nullopt;
    return tag;
}

std::string encodeLanguageFolder(uint16_t language)
{
    char text[16];
    std::snprintf(text, sizeof text, "%s%04x", kLanguagePrefix, unsigned(language));
    return text;
}

std::optional<uint16_t> parseLanguageFolder(const std::string& text)
{
    const std::size_t prefix = sizeof kLanguagePrefix - 1;
    if (text.compare(0, prefix, kLanguagePrefix) != 0)
        return std::nullopt;
    // Upper-case digits pass here; decodeEntryPath re-encodes the folder, which forces lower case
    // for stored paths.
    auto value = parseHex(text.substr(prefix), 4, true);
    if (!value)
        return std::nullopt;
    return uint16_t(*value);
}

std::string encodeEntryPath(const EntryKey& key)
{
    std::string path;
    if (key.language)
        path = encodeLanguageFolder(*key.language) + "/";
    return path + encodeTag(key.tag) + "/" + key.name;
}

std::optional<EntryKey> decodeEntryPath(const std::string& path)
{
    EntryKey key;
    std::string rest = path;
    std::size_t slash = rest.find('/');
    // Only a first segment that begins with "lang-" is read as a language folder; any other first
    // segment must be the tag.
    if (slash != std::string::npos && rest.compare(0, sizeof kLanguagePrefix - 1, kLanguagePrefix) == 0) {
        std::string folder = rest.substr(0, slash);
        auto language = parseLanguageFolder(folder);
        if (!language || encodeLanguageFolder(*language) != folder)
            return std::nullopt;
        key.language = language;
        rest = rest.substr(slash + 1);
        slash = rest.find('/');
    }
    if (slash == std::string::npos)
        return std::nullopt;
    auto tag = decodeTag(rest.substr(0, slash));
    if (!tag)
        return std::nullopt;
    key.tag = *tag;
    // Everything after the tag's slash is the name, so a further slash makes the name invalid.
    key.name = rest.substr(slash + 1);
    if (!isValidEntryName(key.name))
        return std::nullopt;
    return key;
}

std::optional<uint32_t> parseUserTag(const std::string& text)
{
    // Any four bytes are taken as they stand, including bytes that encodeTag would write as hex.
    if (text.size() == 4) {
        uint32_t value = 0;
        for (unsigned char c : text)
            value = (value << 8) | c;
        return value;
    }
    return parseHex(text, 8, true);
}
