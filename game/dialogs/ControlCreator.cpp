/*
 * Implements the base creator's reading of the four common keys and its lookups of named picture
 * and font items, plus free helpers that each read one typed value from a record. Every helper
 * except hasKey reads through the subscript, so an absent key is added to the record with an empty
 * value before it is parsed. The creators call readCommonKeys first, and only then the id and item
 * lookups, which use the members it fills.
 */
#include "game/dialogs/ControlCreator.h"

#include "functional/dialog/DialogSymbolTable.h"
#include "functional/dialog/DialogValues.h"
#include "functional/fs/StringTable.h"
#include "game/ui/ImageCache.h"

void ControlCreator::readCommonKeys(KeyValueRecord& record)
{
    // Reset first, so that nothing from the previous record carries over into this one if a parser
    // leaves its output untouched.
    controlIdText.clear();
    controlRect = Rect{};
    pictureList.clear();
    fontList.clear();
    controlIdText = trimString(record["Control-ID"]);
    parseDialogRect(controlRect, record["Control-Rect"]);
    parseItemList(pictureList, record["Picture-List"]);
    parseItemList(fontList, record["Font-List"]);
}

int32_t ControlCreator::getControlId(const DialogSymbolTable& symbols) const
{
    return symbols.idOf(controlIdText);
}

bool ControlCreator::pictureItem(const std::string& name, std::string& fileName) const
{
    std::string rest;
    if (!findNamedItem(rest, name, pictureList))
        return false;
    // The picture item's position is parsed and dropped; only its file name is answered.
    Point<int> unused{0, 0};
    parsePictureItem(unused, fileName, rest);
    return true;
}

IGImageResource* ControlCreator::pictureOf(const std::string& name) const
{
    std::string fileName;
    return pictureItem(name, fileName) ? loadImage(fileName) : nullptr;
}

bool ControlCreator::fontItem(const std::string& name, std::string& fontName) const
{
    std::string rest;
    if (!findNamedItem(rest, name, fontList))
        return false;
    fontName = trimString(rest);
    return true;
}

bool hasKey(const KeyValueRecord& record, const char* key)
{
    return record.count(key) != 0;
}

int32_t intValue(KeyValueRecord& record, const char* key)
{
    int32_t value = 0;
    parseDialogInt(record[key], value);
    return value;
}

int32_t colorValue(KeyValueRecord& record, const char* key)
{
    int32_t value = 0;
    parseDialogColor(record[key], value);
    return value;
}

bool switchValue(KeyValueRecord& record, const char* key)
{
    return trimString(record[key]) == "yes";
}

std::string textValue(KeyValueRecord& record, const char* key)
{
    return trimString(record[key]);
}

std::string tableText(KeyValueRecord& record, const char* key)
{
    // Only the low 16 bits pick the string: a value of 65537 loads string 1, and -1 loads string
    // 65535.
    return loadTableString(uint32_t(intValue(record, key)) & 0xFFFFu);
}
