/*
 * Parses the numeric and list values of dialog description fields. Each parser skips leading
 * blanks and tabs and returns where it stopped. Fields separated by blanks can therefore be
 * chained, each call starting where the previous one ended.
 */
#include "functional/dialog/DialogValues.h"

#include "functional/fs/StringTable.h"
#include "platform/HexText.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Skips blanks and takes an optional minus sign.
const char* readSign(const char* begin, const char* end, bool& negative)
{
    const char* p = skipBlanks(begin, end);
    negative = p < end && *p == '-';
    return negative ? p + 1 : p;
}

const char* endOf(const std::string& value)
{
    return value.data() + value.size();
}

} // namespace

const char* skipBlanks(const char* begin, const char* end)
{
    while (begin < end && isBlank(*begin))
        ++begin;
    return begin;
}

const char* parseDialogInt(const char* begin, const char* end, int32_t& out)
{
    bool negative = false;
    const char* p = readSign(begin, end, negative);
    uint32_t value = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        // Unsigned arithmetic wraps on too many digits instead of overflowing, and the sign is
        // applied by negating the unsigned value.
        value = value * 10u + uint32_t(*p - '0');
        ++p;
    }
    // No digits gives 0; " -12 5" yields -12 and stops at the blank before 5.
    out = int32_t(negative ? 0u - value : value);
    return p;
}

const char* parseDialogInt(const std::string& value, int32_t& out)
{
    return parseDialogInt(value.data(), endOf(value), out);
}

const char* parseDialogColor(const char* begin, const char* end, int32_t& out)
{
    bool negative = false;
    const char* p = readSign(begin, end, negative);
    uint32_t value = 0;
    // A leading "0x" is skipped (lower-case x only), and the digits then read as hex: "0xFF00"
    // gives 0xFF00, and "ff" gives 255.
    if (p < end && *p == '0') {
        ++p;
        if (p < end && *p == 'x')
            ++p;
    }
    for (int d; p < end && (d = platform::hexDigitValue(*p)) >= 0; ++p)
        value = value * 16u + uint32_t(d);
    out = int32_t(negative ? 0u - value : value);
    return p;
}

const char* parseDialogColor(const std::string& value, int32_t& out)
{
    return parseDialogColor(value.data(), endOf(value), out);
}

const char* parseDialogRect(Rect& out, const std::string& value)
{
    const char* end = endOf(value);
    // Four blank-separated integers: "10 20 300 40" gives x 10, y 20, width 300, height 40.
    const char* p = parseDialogInt(value.data(), end, out.x);
    p = parseDialogInt(p, end, out.y);
    p = parseDialogInt(p, end, out.width);
    return parseDialogInt(p, end, out.height);
}

const char* parseDialogPair(int32_t& first, int32_t& second, const std::string& value)
{
    const char* end = endOf(value);
    return parseDialogInt(parseDialogInt(value.data(), end, first), end, second);
}

const char* parseItemList(std::vector<std::string>& list, const std::string& value)
{
    const char* end = endOf(value);
    const char* p = skipBlanks(value.data(), end);
    // Items are appended without clearing the list: "<a b> <c>" adds "a b" and "c", and an
    // unclosed "<" takes the rest of the value.
    while (p < end && *p == '<') {
        const char* itemStart = ++p;
        while (p < end && *p != '>')
            ++p;
        list.emplace_back(itemStart, p);
        if (p < end)
            ++p;
        p = skipBlanks(p, end);
    }
    return p;
}

bool findNamedItem(std::string& rest, const std::string& name, const std::vector<std::string>& list)
{
    for (const std::string& item : list) {
        const char* end = endOf(item);
        const char* wordStart = skipBlanks(item.data(), end);
        const char* wordEnd = wordStart;
        while (wordEnd < end && !isBlank(*wordEnd))
            ++wordEnd;
        // The first word of each item is compared with the name, and the first match wins: item
        // "Picture 10 20 map.tga" with name "Picture" leaves rest "10 20 map.tga".
        if (wordEnd == wordStart || std::string(wordStart, wordEnd) != name)
            continue;
        rest.assign(skipBlanks(wordEnd, end), end);
        return true;
    }
    // On a miss, rest is left empty.
    rest.clear();
    return false;
}

void parsePictureItem(Point<int>& position, std::string& fileName, const std::string& rest)
{
    const char* end = endOf(rest);
    int32_t ignored = 0;
    // The two leading numbers are read past, and the remainder, trimmed, becomes the file name.
    const char* p = parseDialogInt(parseDialogInt(rest.data(), end, ignored), end, ignored);
    fileName = trimString(std::string(p, end));
    position = Point<int>{0, 0};
}
