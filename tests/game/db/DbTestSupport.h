// Small builders shared by the database tests.
#pragma once

#include "game/db/DataBase.h"

#include <cstring>
#include <vector>

namespace dbtest {

inline FIELD_DESC field(const char* name, uint32_t offset, uint32_t type, uint32_t size) {
    FIELD_DESC f{};
    std::strncpy(f.name, name, sizeof f.name);
    f.offset = offset;
    f.type = type;
    f.size = size;
    return f;
}

// A field list with its terminating entry.
inline std::vector<FIELD_DESC> fields(std::initializer_list<FIELD_DESC> list) {
    std::vector<FIELD_DESC> v(list);
    v.push_back(FIELD_DESC{});
    return v;
}

inline uint32_t word(const DataBase& db, RecordHandle handle, uint32_t index) {
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(db.resolve(handle)) + 4 * index, sizeof v);
    return v;
}

template <typename T> T valueAt(const DataBase& db, RecordHandle record, uint32_t offset) {
    T v;
    std::memcpy(&v, static_cast<const uint8_t*>(db.getRecordData(record)) + offset, sizeof v);
    return v;
}

// Sets a record's data from a value placed at an offset of otherwise zero data.
template <typename T>
void setValue(DataBase& db, RecordHandle record, uint32_t offset, const T& value) {
    std::vector<uint8_t> data(db.getTableDesc(db.getRecordTable(record))->dataSize, 0);
    std::memcpy(data.data() + offset, &value, sizeof value);
    db.setRecordData(record, data.data());
}

inline uint32_t slotSize(const DataBase& db, uint32_t table) {
    const TABLE_DESC* t = db.getTableDesc(table);
    return t->dataSize + t->recordSize;
}

} // namespace dbtest
