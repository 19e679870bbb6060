// The base of the control creators: one static object per "Control-Type"
// that turns a record of a dialog description into one widget under a
// parent. The base holds the common keys of the record being loaded.
#pragma once

#include "functional/fs/KeyValueRecordReader.h"
#include "functional/render/Rect.h"

#include <cstdint>
#include <string>
#include <vector>

class BitMapFont;
class DialogSymbolTable;
class IGImageResource;
class IGViewBase;

class ControlCreator {
public:
    ControlCreator() = default;
    ControlCreator(const ControlCreator&) = delete;
    ControlCreator& operator=(const ControlCreator&) = delete;

    // The new widget, already the parent's front child; null for a type
    // that makes no view. Keys read and absent are added with empty values.
    virtual IGViewBase* load(IGViewBase* parent, KeyValueRecord& record, const DialogSymbolTable& symbols) = 0;

    // Resets the four common members, then reads them from the record.
    void readCommonKeys(KeyValueRecord& record);
    // The id registered for the trimmed "Control-ID", or -1.
    int32_t getControlId(const DialogSymbolTable& symbols) const;

    std::string controlIdText;
    Rect controlRect;
    std::vector<std::string> pictureList;
    std::vector<std::string> fontList;

protected:
    // Creators live as static objects and are never deleted through the base.
    ~ControlCreator() = default;

    // The file name of the named picture item; false when the list lacks it.
    bool pictureItem(const std::string& name, std::string& fileName) const;
    // The cached picture of the named item, or null when the list lacks it.
    IGImageResource* pictureOf(const std::string& name) const;
    // The trimmed font name of the named font item; false when the list lacks it.
    bool fontItem(const std::string& name, std::string& fontName) const;
};

// Reading the values of one record for a creator: every key is looked for
// first, as the creators do, except where they read through the subscript.
bool hasKey(const KeyValueRecord& record, const char* key);
int32_t intValue(KeyValueRecord& record, const char* key);
int32_t colorValue(KeyValueRecord& record, const char* key);
bool switchValue(KeyValueRecord& record, const char* key);
std::string textValue(KeyValueRecord& record, const char* key);
// The string-table text of a text-id value; only the low 16 bits count.
std::string tableText(KeyValueRecord& record, const char* key);
