// The in-memory relational store under the game data: fixed-size records in
// 4,096-byte pages, parent-child relations as circular lists inside the
// records, and red-black tree indexes whose nodes also live in the records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <vector>

// bits 20..31 page number (1..4095), bits 0..11 byte offset in the page; 0 = none
using RecordHandle = uint32_t;

// Field descriptor: the data of a "sysFields" record, an element of the field
// list given to createTable and a record of the definition file, so its
// 28-byte little-endian layout is fixed.
struct FIELD_DESC {
    char name[16];   // zero-padded
    uint32_t offset; // in the record data
    uint32_t type;   // type code, see FieldType
    uint32_t size;   // bytes; for the bit types the bit number + 1; 0 ends a list
};
static_assert(sizeof(FIELD_DESC) == 28);

// Type codes of FIELD_DESC::type (1 and 6 are unused).
enum FieldType : uint32_t {
    FT_CHARS = 0,  // characters, not necessarily terminated
    FT_INT8 = 2,
    FT_INT16 = 3,
    FT_INT32 = 4,
    FT_STRING = 5, // zero-terminated within the size
    FT_BIT8 = 7,
    FT_BIT16 = 8,
    FT_BIT32 = 9,
    FT_DOUBLE = 10,
    FT_INT64 = 11,
    FT_FLOAT = 12,
};

// First 16 bytes of every record: the table's record list.
struct RecordHeader {
    RecordHandle next;
    RecordHandle prev;
    uint32_t zero; // where a child link holds its owner; always 0
    RecordHandle data;
};

// A relation's 16 bytes in a record. In a parent it is the head of the
// children list {first, last, count, 0}; in a child its place in the list
// {next, prev, owner head, 0}. Both name link handles, not record handles.
struct RecordLink {
    RecordHandle next;  // parent head: first child link
    RecordHandle prev;  // parent head: last child link
    uint32_t owner;     // parent head: number of children
    uint32_t reserved;
};

// A tree node inside a record; the header node {rightmost, leftmost, root, 2}
// is the data of the index's "indexHeaders" record.
struct IndexLink {
    RecordHandle right;
    RecordHandle left;
    RecordHandle parent; // the header record's handle for the root
    uint32_t colour;     // 2 red, 1 black, 0 not in the tree
};

static_assert(sizeof(RecordHeader) == 16 && sizeof(RecordLink) == 16 && sizeof(IndexLink) == 16);

struct TABLE_DESC {
    uint32_t id;
    uint32_t dataSize;   // bytes of caller data per record
    uint32_t recordSize; // bytes in front of the data: header + links
    RecordHandle freeHead;
    RecordHandle anchor; // record in "sysTables" whose data heads the record list
    uint32_t count;      // live records
    char name[16];
    std::vector<uint32_t> relationIds; // a relation of the table with itself twice
    std::vector<uint32_t> indexIds;
};

// 48 bytes: the snapshot stream stores it whole.
struct RELATION_DESC {
    uint32_t id;
    uint32_t parentTable;
    uint32_t childTable;
    uint32_t parentLinkOffset;
    uint32_t childLinkOffset;
    uint32_t deleteRule;      // 0 cascade, 1 unlink children, other: leave them
    int32_t callbackIndex;    // -1 for none
    uint32_t notifyFlags;     // bit 0 every unlinked child, bit 1 parent left childless
    char name[16];
};
static_assert(sizeof(RELATION_DESC) == 48);

// 64 bytes: the snapshot stream stores it whole.
struct INDEX_DESC {
    uint32_t id;
    uint32_t table;
    RecordHandle header;
    uint32_t linkOffset;
    int32_t comparatorKind; // -1 for the reserved entry 0
    FIELD_DESC keyField;    // all zero for a comparator index: key at offset 0
    char name[16];
};
static_assert(sizeof(INDEX_DESC) == 64);

struct PAGE_DESC {
    uint8_t* address; // null for entry 0 and pages of a refused block
    uint32_t table;   // owner, 0 while free
};

class DataBase;

// The children of one parent in a relation, for a range-for. The next child
// is looked up after the loop body, as a hand-written walk does: a body may
// change the current child's other links but must not unlink it.
class ChildRange {
public:
    class iterator {
    public:
        iterator(DataBase* database, uint32_t relation, RecordHandle record)
            : database_(database), relation_(relation), record_(record) {}
        RecordHandle operator*() const { return record_; }
        iterator& operator++();
        bool operator!=(const iterator& other) const { return record_ != other.record_; }

    private:
        DataBase* database_;
        uint32_t relation_;
        RecordHandle record_;
    };

    ChildRange(DataBase* database, RecordHandle parent, uint32_t relation)
        : database_(database), parent_(parent), relation_(relation) {}
    iterator begin() const;
    iterator end() const { return iterator(database_, relation_, 0); }

private:
    DataBase* database_;
    RecordHandle parent_;
    uint32_t relation_;
};

// What a relation's change callback receives.
struct RelationEvent {
    DataBase* database;
    RecordHandle parent;
    RecordHandle child; // 0 for event 2
    uint32_t code;      // 1 a child was unlinked, 2 the parent has no children left
    void* context;
};

using RelationCallback = void (*)(const RelationEvent* event);

// 1 when the key at a is less than the key at b, else 0.
using KeyComparator = int (*)(const void* a, const void* b);

// Source of a database snapshot: read places up to count bytes into buffer
// and answers how many it placed.
class DbSnapshotStream {
public:
    virtual uint32_t read(void* buffer, uint32_t count) = 0;
    virtual ~DbSnapshotStream() = default;
};

class DataBase {
public:
    static constexpr uint32_t PAGE_SIZE = 4096;
    static constexpr uint32_t PAGES_PER_BLOCK = 16; // the smallest block
    static constexpr uint32_t MAX_PAGES = 4095; // the page number has 12 bits

    explicit DataBase(const char* name);
    ~DataBase();
    DataBase(const DataBase&) = delete;
    DataBase& operator=(const DataBase&) = delete;

    // Schema. Ids count from 1 in creation order and are never reused; 0 = none.
    uint32_t createTable(const char* name, uint32_t dataSize, const FIELD_DESC* fields);
    uint32_t createRelation(const char* name, uint32_t parentTable, uint32_t childTable,
                            uint32_t deleteRule);
    uint32_t createIndex(const char* name, uint32_t table, const char* fieldName);
    uint32_t createComparatorIndex(const char* name, uint32_t table, KeyComparator comparator);
    uint32_t getTableId(const char* name) const;
    uint32_t getRelationId(const char* name) const;
    uint32_t getIndexId(const char* name) const;
    // Stays valid as long as the database lives.
    const FIELD_DESC* getFieldDesc(uint32_t table, const char* fieldName);
    void addChangeCallback(RelationCallback callback, void* context);

    // Records. Handles are not checked: pass live records of the right table.
    RecordHandle newRecord(uint32_t table);
    int setRecordData(RecordHandle record, const void* data);
    int deleteRecord(RecordHandle record, int notify);
    // Leaves the database as deleteRecord(record, 0) of every record of the
    // table would, without walking the trees: children a cascade takes along
    // are deleted one by one, other links and the indexes are emptied at
    // once, and the table keeps its pages, zeroed, for its next records.
    // Answers how many records the table lost; 0 for a system table.
    uint32_t deleteAllRecords(uint32_t table);

    // Walks and links; relation 0 addresses a table's own record list.
    RecordHandle firstRecord(uint32_t table);
    RecordHandle nextRecord(uint32_t table, RecordHandle record);
    // Inline, like getParent and getChildCount: every unit the game makes asks them dozens of times.
    RecordHandle firstChild(RecordHandle parent, uint32_t relation) {
        if (parent == 0 || relation >= relations.size())
            return 0;
        const RELATION_DESC& r = relations[relation];
        const RecordHandle head = parent + r.parentLinkOffset;
        const RecordHandle first = rd(head, 0);
        return first == head ? 0 : first - r.childLinkOffset;
    }
    RecordHandle nextChild(RecordHandle record, uint32_t relation) {
        if (record == 0 || relation >= relations.size())
            return 0;
        const RELATION_DESC& r = relations[relation];
        const RecordHandle l = record + r.childLinkOffset;
        const RecordHandle next = rd(l, 0);
        // an unlinked child points at itself: answering it would loop the caller
        if (next == rd(l, 2) || next == l || next == listHead(tableOf(record)))
            return 0;
        return next - r.childLinkOffset;
    }
    // Empty for record 0.
    ChildRange children(RecordHandle parent, uint32_t relation) { return ChildRange(this, parent, relation); }
    RecordHandle getParent(RecordHandle child, uint32_t relation) {
        if (child == 0 || relation >= relations.size())
            return 0;
        const RELATION_DESC& r = relations[relation];
        const RecordHandle owner = rd(child + r.childLinkOffset, 2);
        return owner == 0 ? 0 : owner - r.parentLinkOffset;
    }
    // The number of children the parent's head of the relation counts; 0 for record 0.
    uint32_t getChildCount(RecordHandle parent, uint32_t relation) {
        if (parent == 0 || relation >= relations.size())
            return 0;
        return rd(parent + relations[relation].parentLinkOffset, 2);
    }
    // false, changing nothing, for record 0 or a child already linked here
    bool link(uint32_t relation, RecordHandle parent, RecordHandle child);
    bool unlink(uint32_t relation, RecordHandle child, bool notify);
    // Differs from every value it had before whenever a link of the relation
    // may have changed, here or in any other database: a cache of what the
    // links say keeps the stamps it was built at and compares them.
    uint64_t linkStamp(uint32_t relation) const {
        return relation < linkStamps.size() ? linkStamps[relation] : stampEpoch;
    }
    // The same for an index's tree: differs from every value before whenever
    // a record may have come into the tree, left it or moved in it.
    uint64_t indexStamp(uint32_t index) const {
        return index < indexStamps.size() ? indexStamps[index] : stampEpoch;
    }

    // Index walks: lower bound by the index's comparator, then key order.
    // Note the order: index first, then the record.
    RecordHandle findByKey(uint32_t index, const void* key);
    RecordHandle nextInIndex(uint32_t index, RecordHandle record);

    // Lookups at fixed key positions; key is laid out like record data.
    RecordHandle findByU16Key(uint32_t index, const void* key);     // u16 at 16, equal
    RecordHandle findByU16KeyAt42(uint32_t index, const void* key); // u16 at 42, equal
    RecordHandle findByStringKey(uint32_t index, const void* key);  // text at 24, equal
    RecordHandle findByString(uint32_t index, const char* text);    // text at 0, equal
    RecordHandle findByU32Key(uint32_t index, const void* key);     // u32 at 0, lower bound
    RecordHandle findByU8Key(uint32_t index, const void* key);      // u8 at 0, lower bound
    RecordHandle findFromU16Key(uint32_t index, const void* key);   // u16 at 16, lower bound

    // Restores schema and records from a stream. False, with the database as
    // it was, when the stream is short or inconsistent.
    bool readSnapshot(DbSnapshotStream& stream);
    // Becomes a copy of another database: its schema, records and handles,
    // with no check, since a live database is consistent. Keeps its own name
    // and change callbacks, as a restored snapshot does.
    void copyFrom(const DataBase& other);
    // Gives back every block and empties tables, relations, pages and name maps.
    void clear();

    // Address of the word a handle names; no check.
    void* resolve(RecordHandle handle) const {
        return pages[handle >> 20].address + (handle & 0xfff);
    }
    // Address of a record's data; null for 0.
    void* getRecordData(RecordHandle record) const {
        return record ? resolve(rd(record, 3)) : nullptr;
    }
    // Id of the table owning the record's page.
    uint32_t getRecordTable(RecordHandle record) const { return pages[record >> 20].table; }

    // Descriptors by id; null for an id not handed out.
    const TABLE_DESC* getTableDesc(uint32_t table) const {
        return table != 0 && table < tables.size() && tables[table].id == table ? &tables[table] : nullptr;
    }
    const RELATION_DESC* getRelationDesc(uint32_t relation) const;
    const INDEX_DESC* getIndexDesc(uint32_t index) const;
    uint32_t getRecordCount(uint32_t table) const {
        const TABLE_DESC* t = getTableDesc(table);
        return t ? t->count : 0;
    }
    // Page table, entry 0 included.
    uint32_t getPageCount() const { return static_cast<uint32_t>(pages.size()); }
    const PAGE_DESC& getPage(uint32_t page) const { return pages[page]; }
    const char* getName() const { return name; }

    // Comparators, registered in this order as kinds 0 to 5.
    static int lessText(const void* a, const void* b);
    static int lessU32(const void* a, const void* b);
    static int lessU16(const void* a, const void* b);
    static int lessU8(const void* a, const void* b);
    static int lessDouble(const void* a, const void* b); // NaN on either side: less
    static int lessI64(const void* a, const void* b);

private:
    using Name = std::array<char, 16>;
    struct NameLess {
        bool operator()(const Name& a, const Name& b) const;
    };
    using NameMap = std::map<Name, uint32_t, NameLess>;

    static Name makeName(const char* text);
    uint32_t registerComparator(KeyComparator comparator);
    uint32_t addIndex(const char* indexName, uint32_t table, int32_t kind, const FIELD_DESC& key);
    RecordHandle allocatePage(uint32_t table);
    int updateIndexes(RecordHandle record);
    void insertIntoIndex(const INDEX_DESC& index, RecordHandle record);
    void eraseFromIndex(const INDEX_DESC& index, RecordHandle record);
    // Turns x's child on the other side of `side` into x's parent; x goes down on `side`.
    void rotate(RecordHandle x, RecordHandle header, uint32_t side);
    void rebalanceAfterInsert(RecordHandle x, RecordHandle header);
    void rebalanceForErase(RecordHandle z, RecordHandle header);
    void unlinkChild(const RELATION_DESC& relation, RecordHandle child, bool notify);
    void notifyRelation(const RELATION_DESC& relation, RecordHandle parent, RecordHandle child,
                        uint32_t code);
    RecordHandle lowerBound(uint32_t index, const void* key, uint32_t keyOffset,
                            KeyComparator less);
    uint32_t tableOf(RecordHandle record) const { return pages[record >> 20].table; }
    // Slots need not be 4-byte aligned (any data size is allowed), so words
    // are copied rather than dereferenced.
    // Inline: the tree and list walks are made of little else.
    uint32_t rd(RecordHandle handle, uint32_t word) const {
        uint32_t v;
        std::memcpy(&v, static_cast<const uint8_t*>(resolve(handle)) + 4 * word, sizeof v);
        return v;
    }
    void wr(RecordHandle handle, uint32_t word, uint32_t value) {
        std::memcpy(static_cast<uint8_t*>(resolve(handle)) + 4 * word, &value, sizeof value);
    }
    RecordHandle listHead(uint32_t table) const {
        return tables[table].anchor + tables[sysTablesId].recordSize;
    }
    // Inline, like indexChanged: every link and unlink calls it.
    void linksChanged(uint32_t relation) {
        if (relation >= linkStamps.size())
            linkStamps.resize(relation + 1, stampEpoch);
        linkStamps[relation] = ++lastStamp;
    }
    // Inline: every insert and erase of a tree calls it.
    void indexChanged(uint32_t index) {
        if (index >= indexStamps.size())
            indexStamps.resize(index + 1, stampEpoch);
        indexStamps[index] = ++lastStamp;
    }
    void newStampEpoch();
    RecordHandle takeSlot(uint32_t table);
    // Links a page's slots in order into a free list that goes on at next;
    // answers its first slot.
    RecordHandle threadSlots(RecordHandle page, uint32_t slot, RecordHandle next);
    // Where a new record of the table starts each of its relation links: a
    // table's relation list names a relation with itself twice and every
    // descriptor is looked up, which cost a unit record more than the rest
    // of its insert.
    const std::vector<uint32_t>& linkOffsetsOf(uint32_t table);

    std::vector<TABLE_DESC> tables;
    std::vector<RELATION_DESC> relations;
    std::vector<INDEX_DESC> indexes;
    std::vector<PAGE_DESC> pages;
    struct LinkOffsets {
        bool known = false;
        std::vector<uint32_t> offsets; // each link once, parent heads and child links alike
    };
    std::vector<LinkOffsets> linkOffsets; // by table; dropped when a relation comes or the schema goes
    struct Block {
        void* address;
        size_t bytes;
        bool zeroed; // still as the system gave it
    };
    // Each block as large as all before it: giving memory back to the system
    // costs per call, so a large database keeps few of them.
    std::vector<Block> blocks;
    std::set<RecordHandle> deleting;
    NameMap tableNames;
    NameMap relationNames;
    NameMap indexNames;
    uint32_t sysTablesId = 0;
    uint32_t sysFieldsId = 0;
    uint32_t indexHeadersId = 0;
    uint32_t sysFieldsOfTablesId = 0;
    uint32_t indexFieldNameId = 0;
    uint32_t nextTableId = 1;
    uint32_t nextRelationId = 1;
    uint32_t nextIndexId = 1;
    std::vector<KeyComparator> comparators;
    struct Callback {
        RelationCallback function;
        void* context;
    };
    std::vector<Callback> callbacks;
    std::vector<uint64_t> linkStamps; // by relation id; missing ones stand at stampEpoch
    std::vector<uint64_t> indexStamps; // by index id, the same way
    uint64_t stampEpoch = 0;
    uint64_t lastStamp = 0;
    uint32_t nextFreshPage = 0; // the first page of the last block not handed out yet
    char name[16];
};

inline ChildRange::iterator& ChildRange::iterator::operator++()
{
    record_ = database_->nextChild(record_, relation_);
    return *this;
}

inline ChildRange::iterator ChildRange::begin() const
{
    return iterator(database_, relation_, database_->firstChild(parent_, relation_));
}
