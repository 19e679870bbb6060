// Readers of the values of dialog description records. None of them fails:
// a value is read as far as it fits its kind and the rest is ignored. The
// number readers return where they stopped, so that they chain over one value.
#pragma once

#include "functional/render/Point.h"
#include "functional/render/Rect.h"

#include <cstdint>
#include <string>
#include <vector>

// The first position that holds neither a blank nor a tab, or end.
const char* skipBlanks(const char* begin, const char* end);

// Decimal with an optional minus sign; accumulates unsigned and wraps in 32 bits.
const char* parseDialogInt(const char* begin, const char* end, int32_t& out);
const char* parseDialogInt(const std::string& value, int32_t& out);

// Hexadecimal with an optional minus sign and an optional lowercase "0x".
const char* parseDialogColor(const char* begin, const char* end, int32_t& out);
const char* parseDialogColor(const std::string& value, int32_t& out);

// x, y, width and height as four chained integers.
const char* parseDialogRect(Rect& out, const std::string& value);
const char* parseDialogPair(int32_t& first, int32_t& second, const std::string& value);

// Appends every "<item>" to list (never empties it); an item without its
// ">" runs to the end. Returns where the reading stopped.
const char* parseItemList(std::vector<std::string>& list, const std::string& value);

// The first item whose first word is name: true with the rest after that word.
bool findNamedItem(std::string& rest, const std::string& name, const std::vector<std::string>& list);

// The rest of a picture item: two numbers stepped over, then the file name.
// The position is always (0, 0), whatever the item writes.
void parsePictureItem(Point<int>& position, std::string& fileName, const std::string& rest);
