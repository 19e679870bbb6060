/*
 * Stores tables of fixed-size records in pages carved from large blocks, naming each record by a
 * handle whose bits above 20 are its page number and whose low bits are its byte offset. Every
 * record starts with words chaining it into its table's circular list, then one 16-byte area per
 * relation side or index, then its data. A table's list head is the data of its anchor, a
 * sysTables record, and field descriptions are sysFields records linked under that anchor.
 * Relations are intrusive doubly linked lists of children hanging off a head inside the parent,
 * and indexes are trees whose header is an indexHeaders record. createRelation and addIndex widen
 * the records of the tables they touch, link changes call linksChanged, and blocks of a database
 * that goes are pooled for the next one.
 */
#include "game/db/DataBase.h"

#include "functional/framework/Trace.h"
#include "platform/VirtualMemory.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// Zero while the record is outside that index's tree, which deleteRecord checks before erasing it.
constexpr uint32_t COLOUR = 3; // of an IndexLink
constexpr uint32_t RED = 2;    // colour word of a tree header
// Words of a RecordHeader / RecordLink.
constexpr uint32_t NEXT = 0, PREV = 1, OWNER = 2, DATA = 3;
// Words of a list head, which is either a table's head in its anchor's data or a parent's head of
// a relation. FIRST and LAST sit where NEXT and PREV sit in a record, so a head joins the circle
// like any record or child link.
constexpr uint32_t FIRST = 0, LAST = 1, COUNT = 2;

// Characters kept from a name; the remaining bytes of a Name stay zero.
constexpr uint32_t NAME_CHARS = 15;

// The blocks of databases that went, for the next one: every load builds the
// database anew, and the first touch of each page of a new mapping costs far
// more than zeroing a page that was used before.
class SpareBlocks {
public:
    // One pool for the process, built on first use and shared by every database.
    static SpareBlocks& instance() {
        static SpareBlocks spare;
        return spare;
    }
    // A block of the size; `zeroed` false when its bytes are a former database's.
    void* take(size_t bytes, bool& zeroed) {
        {
            std::lock_guard<std::mutex> hold(lock);
            // Only a block of exactly the asked size is reused; allocatePage asks sizes from the
            // same growth sequence in every database, so a later load meets the sizes of an
            // earlier one.
            for (size_t i = 0; i < kept.size(); ++i) {
                if (kept[i].second != bytes)
                    continue;
                void* block = kept[i].first;
                kept.erase(kept.begin() + std::ptrdiff_t(i));
                keptBytes -= bytes;
                zeroed = false;
                return block;
            }
        }
        // Nothing matched: the block comes from the platform, and zeroed tells allocatePage its
        // pages need no memset.
        zeroed = true;
        return platform::allocateZeroedBlock(bytes);
    }
    void give(void* block, size_t bytes) {
        {
            std::lock_guard<std::mutex> hold(lock);
            // Blocks past the limit are freed at once instead of kept.
            if (keptBytes + bytes <= KeptLimit) {
                kept.emplace_back(block, bytes);
                keptBytes += bytes;
                return;
            }
        }
        platform::freeZeroedBlock(block, bytes);
    }

private:
    // Two databases of the largest size.
    static constexpr size_t KeptLimit = size_t(2) * (DataBase::MAX_PAGES + 1) * DataBase::PAGE_SIZE;
    // Guards kept and keptBytes, so databases in different threads share the pool.
    std::mutex lock;
    std::vector<std::pair<void*, size_t>> kept;
    size_t keptBytes = 0;
};

} // namespace

// ---- names -----------------------------------------------------------------

bool DataBase::NameLess::operator()(const Name& a, const Name& b) const {
    // Compares every byte of the names; because makeName zero-fills past the text, equal texts
    // give equal names and a text sorts before a longer one that starts with it.
    return std::memcmp(a.data(), b.data(), a.size()) < 0;
}

// A longer text is cut, so texts that agree in their first 15 characters get the same name.
DataBase::Name DataBase::makeName(const char* text) {
    Name n{};
    if (text)
        for (uint32_t i = 0; i < NAME_CHARS && text[i]; ++i)
            n[i] = text[i];
    return n;
}

// ---- word access -----------------------------------------------------------


// ---- construction ----------------------------------------------------------

DataBase::DataBase(const char* dbName) {
    // Stamps start in an epoch of their own before any link exists.
    newStampEpoch();
    // Room for slot 0, which is never a table, and the two system tables.
    tables.resize(3);
    // Relation 0, index 0 and page 0 are placeholders, so an id or handle of 0 never names a real
    // one; -1 marks no callback and no comparator.
    RELATION_DESC noRelation{};
    noRelation.callbackIndex = -1;
    relations.push_back(noRelation);
    INDEX_DESC noIndex{};
    noIndex.comparatorKind = -1;
    indexes.push_back(noIndex);
    pages.push_back(PAGE_DESC{nullptr, 0});
    Name n = makeName(dbName);
    std::memcpy(name, n.data(), sizeof name);

    // The order fixes each comparator's kind number, which the switch in createIndex assumes: text
    // 0, u32 1, u16 2, u8 3, double 4, i64 5.
    registerComparator(lessText);
    registerComparator(lessU32);
    registerComparator(lessU16);
    registerComparator(lessU8);
    registerComparator(lessDouble);
    registerComparator(lessI64);

    sysTablesId = nextTableId++;
    sysFieldsId = nextTableId++;
    TABLE_DESC& st = tables[sysTablesId];
    st.id = sysTablesId;
    // A sysTables record's data is a table's list head, the four words the emptyHead arrays write.
    st.dataSize = 16;
    st.recordSize = 16;
    std::memcpy(st.name, makeName("sysTables").data(), 16);
    TABLE_DESC& sf = tables[sysFieldsId];
    sf.id = sysFieldsId;
    // Room for the bytes setRecordData copies from each FIELD_DESC given to createTable.
    sf.dataSize = 28;
    sf.recordSize = 16;
    std::memcpy(sf.name, makeName("sysFields").data(), 16);

    // A cascading relation (rule 0) from each table's anchor to its field records; it widens both
    // system tables' records by 16 bytes, so it comes before the first slot is taken.
    sysFieldsOfTablesId = createRelation("sysFieldsOfTables", sysTablesId, sysFieldsId, 0);

    // sysTables' own anchor cannot come from newRecord, which needs an anchor.
    RecordHandle a = takeSlot(sysTablesId);
    // The anchor's data is sysTables' own list head, and the anchor is its only record, so the
    // anchor's NEXT and PREV and the head's FIRST and LAST all point across to each other.
    RecordHandle d = a + tables[sysTablesId].recordSize;
    wr(a, NEXT, d);
    wr(a, PREV, d);
    wr(a, 2, 0);
    wr(a, DATA, d);
    wr(d, FIRST, a);
    wr(d, LAST, a);
    // The anchor's head of the field relation is set empty by hand too, as newRecord would do.
    RecordHandle head = a + relations[sysFieldsOfTablesId].parentLinkOffset;
    wr(head, FIRST, head);
    wr(head, LAST, head);
    tables[sysTablesId].anchor = a;

    // From here newRecord works: sysFields' anchor is an ordinary sysTables record whose data
    // becomes an empty list head.
    RecordHandle fa = newRecord(sysTablesId);
    RecordHandle fd = fa + tables[sysTablesId].recordSize;
    const uint32_t emptyHead[4] = {fd, fd, 0, 0};
    setRecordData(fa, emptyHead);
    tables[sysFieldsId].anchor = fa;

    // Must exist before any index, since addIndex takes each tree header from it.
    indexHeadersId = createTable("indexHeaders", 16, nullptr);
    // Built from a comparator, because createIndex needs this very index to find a field by name.
    indexFieldNameId = createComparatorIndex("indexFieldName", sysFieldsId, lessText);
}

// Hands the blocks back to the shared pool.
DataBase::~DataBase() { clear(); }

// The kind is the comparator's place in the list; registering one twice gives two kinds, and
// createComparatorIndex picks the first.
uint32_t DataBase::registerComparator(KeyComparator comparator) {
    comparators.push_back(comparator);
    return static_cast<uint32_t>(comparators.size() - 1);
}

// A relation refers to a callback by its place in this list, its callbackIndex.
void DataBase::addChangeCallback(RelationCallback callback, void* context) {
    callbacks.push_back(Callback{callback, context});
}

void DataBase::newStampEpoch() {
    // Each epoch owns 2^40 stamps, so no two databases or epochs share one.
    static std::atomic<uint64_t> nextEpoch{1};
    // The first epoch is 1 << 40 and the second 2 << 40; lastStamp starts at the epoch's base, and
    // the maps of stamps from an earlier epoch are dropped.
    stampEpoch = nextEpoch.fetch_add(1) << 40;
    lastStamp = stampEpoch;
    linkStamps.clear();
    indexStamps.clear();
}



void DataBase::clear() {
    // A new epoch first, so no stamp taken before the clear can match one taken after;
    // comparators, callbacks and index descriptors are kept.
    newStampEpoch();
    for (const Block& block : blocks)
        SpareBlocks::instance().give(block.address, block.bytes);
    blocks.clear();
    tables.clear();
    relations.clear();
    linkOffsets.clear();
    pages.clear();
    // With pages empty, the next allocatePage puts back page 0 and starts a new block.
    nextFreshPage = 0;
    tableNames.clear();
    relationNames.clear();
    indexNames.clear();
}

void DataBase::copyFrom(const DataBase& other) {
    // Copying into itself would let clear give away the very blocks to copy.
    if (&other == this)
        return;
    clear();
    // The schema is taken over whole; this database keeps its own callbacks, and the link offset
    // cache is left empty to be rebuilt.
    tables = other.tables;
    relations = other.relations;
    indexes = other.indexes;
    tableNames = other.tableNames;
    relationNames = other.relationNames;
    indexNames = other.indexNames;
    comparators = other.comparators;
    sysTablesId = other.sysTablesId;
    sysFieldsId = other.sysFieldsId;
    indexHeadersId = other.indexHeadersId;
    sysFieldsOfTablesId = other.sysFieldsOfTablesId;
    indexFieldNameId = other.indexFieldNameId;
    nextTableId = other.nextTableId;
    nextRelationId = other.nextRelationId;
    nextIndexId = other.nextIndexId;
    // Pages are handed out in the same order, so every handle stays valid.
    pages.push_back(PAGE_DESC{nullptr, 0});
    // Each source page gets the same number here, since allocatePage hands numbers out from 1
    // upward; pages without a table or address are allocated anyway to keep the numbering, just
    // not copied.
    for (uint32_t page = 1; page < other.pages.size(); ++page) {
        const PAGE_DESC& source = other.pages[page];
        const RecordHandle copy = allocatePage(source.table);
        if (source.table != 0 && source.address)
            std::memcpy(resolve(copy), source.address, PAGE_SIZE);
    }
}

// ---- schema ----------------------------------------------------------------

uint32_t DataBase::createTable(const char* tableName, uint32_t dataSize, const FIELD_DESC* fields) {
    // A null name makes no table and answers 0.
    if (!tableName)
        return 0;
    uint32_t id = nextTableId;
    if (tables.size() <= id)
        tables.resize(id + 1);
    TABLE_DESC& t = tables[id];
    t = TABLE_DESC{};
    t.id = id;
    t.dataSize = dataSize;
    // The record header: NEXT, PREV, a zero word and the data handle; relations and indexes add to
    // it.
    t.recordSize = 16;
    Name n = makeName(tableName);
    std::memcpy(t.name, n.data(), 16);

    // Each table's anchor is a sysTables record whose data is the table's empty list head {d, d,
    // 0, 0}, d being that data's own handle. Without an anchor the table still gets its id and
    // name, but newRecord refuses it.
    if (sysTablesId != 0) {
        RecordHandle anchor = newRecord(sysTablesId);
        if (anchor) {
            RecordHandle d = anchor + tables[sysTablesId].recordSize;
            const uint32_t emptyHead[4] = {d, d, 0, 0};
            setRecordData(anchor, emptyHead);
            tables[id].anchor = anchor;
            // The field array ends at the first entry of size 0; each field becomes a sysFields
            // record, handed to the indexes by setRecordData and linked under the anchor.
            for (const FIELD_DESC* f = fields; f && f->size != 0; ++f) {
                RecordHandle r = newRecord(sysFieldsId);
                if (!r)
                    break;
                setRecordData(r, f);
                link(sysFieldsOfTablesId, anchor, r);
            }
        }
    }
    // emplace keeps the first id of a name, so after a duplicate getTableId still answers the
    // older table.
    tableNames.emplace(n, id);
    ++nextTableId;
    return id;
}

uint32_t DataBase::createRelation(const char* relationName, uint32_t parentTable,
                                  uint32_t childTable, uint32_t deleteRule) {
    if (!relationName)
        return 0;
    uint32_t id = nextRelationId;
    if (relations.size() <= id)
        relations.resize(id + 1);
    // The table ids are not checked; the vector only grows so both descriptors exist.
    uint32_t needed = std::max(parentTable, childTable);
    if (tables.size() <= needed)
        tables.resize(needed + 1);
    RELATION_DESC& r = relations[id];
    r = RELATION_DESC{};
    r.id = id;
    r.parentTable = parentTable;
    r.childTable = childTable;
    // Each side gets a 16-byte area at the end of its current header, pushing the data back by 16.
    // Example: a parent of record size 16 gets its head at 16 and grows to 32. A relation of a
    // table with itself gets two areas and is listed twice in relationIds.
    r.parentLinkOffset = tables[parentTable].recordSize;
    tables[parentTable].relationIds.push_back(id);
    tables[parentTable].recordSize += 16;
    r.childLinkOffset = tables[childTable].recordSize;
    tables[childTable].relationIds.push_back(id);
    tables[childTable].recordSize += 16;
    // Drops the cached link offsets of every table; linkOffsetsOf rebuilds them.
    linkOffsets.clear();
    // As deleteRecord reads it: 0 deletes the children with the parent, 1 unlinks them with
    // notification, any other value lets them go silently.
    r.deleteRule = deleteRule;
    r.callbackIndex = -1;
    Name n = makeName(relationName);
    std::memcpy(r.name, n.data(), 16);
    // As with tables, the first relation of a name keeps it.
    relationNames.emplace(n, id);
    ++nextRelationId;
    return id;
}

uint32_t DataBase::createIndex(const char* indexName, uint32_t table, const char* fieldName) {
    const FIELD_DESC* f = getFieldDesc(table, fieldName);
    if (!f)
        return 0;
    int32_t kind;
    // Kinds follow the comparator order registered in the constructor; a field of any other type
    // gets no index and answers 0.
    switch (f->type) {
    case FT_STRING: kind = 0; break;
    case FT_INT32: kind = 1; break;
    case FT_INT16: kind = 2; break;
    case FT_INT8: kind = 3; break;
    case FT_DOUBLE: kind = 4; break;
    case FT_INT64: kind = 5; break;
    default: return 0;
    }
    FIELD_DESC key = *f; // f lives in a page; copy before records are made
    return addIndex(indexName, table, kind, key);
}

uint32_t DataBase::createComparatorIndex(const char* indexName, uint32_t table,
                                         KeyComparator comparator) {
    int32_t kind = -1;
    // The comparator must have been registered; its first registration gives the kind.
    for (size_t i = 0; i < comparators.size(); ++i)
        if (comparators[i] == comparator) {
            kind = static_cast<int32_t>(i);
            break;
        }
    if (kind < 0 || table == 0 || table >= tables.size())
        return 0;
    return addIndex(indexName, table, kind, FIELD_DESC{});
}

uint32_t DataBase::addIndex(const char* indexName, uint32_t table, int32_t kind, const FIELD_DESC& key) {
    uint32_t id = nextIndexId;
    if (indexes.size() <= id)
        indexes.resize(id + 1);
    // Each tree header is an indexHeaders record whose data starts as an empty tree: both ends on
    // the header, word 2 zero, colour RED.
    RecordHandle header = newRecord(indexHeadersId);
    if (!header)
        return 0;
    const uint32_t emptyTree[4] = {header, header, 0, RED};
    setRecordData(header, emptyTree);
    INDEX_DESC& ix = indexes[id];
    ix = INDEX_DESC{};
    ix.id = id;
    ix.table = table;
    ix.header = header;
    // The index link goes after the table's current header, like a relation side; newRecord leaves
    // it zero, which deleteRecord reads as not in the tree.
    ix.linkOffset = tables[table].recordSize;
    ix.comparatorKind = kind;
    ix.keyField = key;
    Name n = makeName(indexName);
    std::memcpy(ix.name, n.data(), 16);
    tables[table].indexIds.push_back(id);
    tables[table].recordSize += 16;
    indexNames.emplace(n, id);
    ++nextIndexId;
    return id;
}

static uint32_t lookupName(const auto& map, const char* text, auto makeName) {
    // 0 for a name never created; the query is cut as makeName cuts it, so a longer text finds the
    // name matching its first 15 characters.
    auto it = map.find(makeName(text));
    return it == map.end() ? 0 : it->second;
}

uint32_t DataBase::getTableId(const char* text) const {
    return text ? lookupName(tableNames, text, makeName) : 0;
}
uint32_t DataBase::getRelationId(const char* text) const {
    return text ? lookupName(relationNames, text, makeName) : 0;
}
uint32_t DataBase::getIndexId(const char* text) const {
    return text ? lookupName(indexNames, text, makeName) : 0;
}

const FIELD_DESC* DataBase::getFieldDesc(uint32_t table, const char* fieldName) {
    if (!fieldName || table == 0 || table >= tables.size() || indexFieldNameId == 0 ||
        indexFieldNameId >= indexes.size())
        return nullptr;
    // A longer name would be cut and could match another field's first 15 characters.
    if (std::strlen(fieldName) > NAME_CHARS)
        return nullptr;
    // The key holds only the name, and the rest stays zero.
    FIELD_DESC key{};
    std::memcpy(key.name, fieldName, std::strlen(fieldName));
    RecordHandle anchor = tables[table].anchor;
    // Fields of different tables may share a name, so from where findByKey lands the walk goes on
    // while names are equal, until one hangs under this table's anchor.
    for (RecordHandle r = findByKey(indexFieldNameId, &key); r != 0;
         r = nextInIndex(indexFieldNameId, r)) {
        auto* f = static_cast<const FIELD_DESC*>(getRecordData(r));
        if (std::strncmp(f->name, key.name, sizeof key.name) != 0)
            break;
        // The answer points into the sysFields record's data.
        if (anchor && getParent(r, sysFieldsOfTablesId) == anchor)
            return f;
    }
    return nullptr;
}

const RELATION_DESC* DataBase::getRelationDesc(uint32_t relation) const {
    // The id check turns away slots filled by resize but never created, whose descriptor still
    // holds id 0.
    return relation != 0 && relation < relations.size() && relations[relation].id == relation
               ? &relations[relation]
               : nullptr;
}
const INDEX_DESC* DataBase::getIndexDesc(uint32_t index) const {
    return index != 0 && index < indexes.size() && indexes[index].id == index ? &indexes[index]
                                                                              : nullptr;
}

// ---- pages and records -----------------------------------------------------

RecordHandle DataBase::allocatePage(uint32_t table) {
    // Page 0 is the placeholder that keeps handle 0 null; after clear it is put back here.
    if (pages.empty())
        pages.push_back(PAGE_DESC{nullptr, 0});
    // A new block is taken when the last one is used up. Its size equals the pages so far, so
    // space doubles: with P as PAGES_PER_BLOCK, blocks have P, P, 2P, 4P pages and so on, each cut
    // so that no page number passes MAX_PAGES.
    if (nextFreshPage == 0 || nextFreshPage >= pages.size()) {
        const uint32_t first = static_cast<uint32_t>(pages.size());
        // page numbers have 12 bits: the last block may be used only in part
        const uint32_t wanted = std::max(PAGES_PER_BLOCK, first - 1);
        uint32_t usable = std::min<uint32_t>(wanted, MAX_PAGES + 1 > first ? MAX_PAGES + 1 - first : 0);
        // Every page number up to MAX_PAGES is taken: the database is full.
        if (usable == 0)
            throw NoMoreMemoryException();
        bool zeroed = true;
        auto* block = static_cast<uint8_t*>(SpareBlocks::instance().take(size_t(usable) * PAGE_SIZE, zeroed));
        if (!block)
            throw NoMoreMemoryException();
        // zeroed tells whether this block's pages still need clearing when handed out.
        blocks.push_back(Block{block, size_t(usable) * PAGE_SIZE, zeroed});
        for (uint32_t i = 0; i < usable; ++i)
            pages.push_back(PAGE_DESC{block + i * PAGE_SIZE, 0});
        nextFreshPage = first;
    }
    // Pages are handed out in order and touched only then.
    const uint32_t page = nextFreshPage++;
    uint8_t* address = pages[page].address;
    // The page always comes from the last block, since another block is taken only once the
    // earlier ones are used up; a pooled block still holds an old database's bytes.
    if (!blocks.back().zeroed)
        std::memset(address, 0, PAGE_SIZE);
    // The page's first two words: the next fresh page's number, or 0 when this was the block's
    // last, and its own number.
    const uint32_t words[2] = {nextFreshPage < pages.size() ? nextFreshPage : 0, page};
    std::memcpy(address, words, sizeof words);
    pages[page].table = table;
    // The handle of the page's first byte.
    return page << 20;
}

RecordHandle DataBase::threadSlots(RecordHandle page, uint32_t slot, RecordHandle next) {
    // Chains the page's slots through word 0 ahead of next and answers the first. A page holds
    // (PAGE_SIZE - 1) / slot slots, and counting down keeps the chain in address order: with slots
    // at 0, s and 2s, slot 2s gets next, s gets 2s, 0 gets s, and the page handle is answered.
    for (uint32_t i = (PAGE_SIZE - 1) / slot; i-- > 0;) {
        wr(page + i * slot, 0, next);
        next = page + i * slot;
    }
    return next;
}

RecordHandle DataBase::takeSlot(uint32_t table) {
    TABLE_DESC& t = tables[table];
    uint32_t slot = t.dataSize + t.recordSize;
    // An empty free list takes a fresh page for this table.
    if (t.freeHead == 0) {
        const RecordHandle p = allocatePage(table);
        tables[table].freeHead = threadSlots(p, slot, 0);
    }
    TABLE_DESC& tt = tables[table];
    RecordHandle h = tt.freeHead;
    // The popped slot's link word is cleared so the chain does not survive into the record.
    tt.freeHead = rd(h, 0);
    wr(h, 0, 0);
    return h;
}

const std::vector<uint32_t>& DataBase::linkOffsetsOf(uint32_t table) {
    if (linkOffsets.size() <= table)
        linkOffsets.resize(table + 1);
    LinkOffsets& links = linkOffsets[table];
    // The table's relation-side offsets, each once; a relation of the table with itself appears
    // twice in relationIds and gives both offsets. Offset 0, the header, is skipped, and index
    // links are not listed.
    if (!links.known) {
        links.offsets.clear();
        for (uint32_t rel : tables[table].relationIds) {
            const RELATION_DESC& r = relations[rel];
            for (const uint32_t offset : {r.parentTable == table ? r.parentLinkOffset : 0u,
                                          r.childTable == table ? r.childLinkOffset : 0u})
                if (offset != 0 && std::find(links.offsets.begin(), links.offsets.end(), offset) == links.offsets.end())
                    links.offsets.push_back(offset);
        }
        links.known = true;
    }
    return links.offsets;
}

RecordHandle DataBase::newRecord(uint32_t table) {
    // 0 for an unknown table or one without an anchor.
    if (table == 0 || table >= tables.size() || tables[table].anchor == 0)
        return 0;
    // A slot must fit in PAGE_SIZE - 1 bytes, so threadSlots finds at least one in a page.
    if (tables[table].dataSize + tables[table].recordSize > PAGE_SIZE - 1)
        return 0; // would not fit a page
    const std::vector<uint32_t>& links = linkOffsetsOf(table);
    RecordHandle h = takeSlot(table);
    TABLE_DESC& t = tables[table];
    // The record joins the end of its table's circle with header {head, old last, 0, data handle};
    // for an empty list the old last is the head itself.
    RecordHandle d = listHead(table);
    RecordHandle last = rd(d, LAST);
    auto* record = static_cast<uint8_t*>(resolve(h));
    const uint32_t header[4] = {d, last, 0, h + t.recordSize};
    std::memcpy(record, header, sizeof header);
    wr(d, LAST, h);
    wr(last, NEXT, h);
    // An empty list, as a parent's head or as a child's place: both words name the link itself.
    for (const uint32_t offset : links) {
        const uint32_t empty[4] = {h + offset, h + offset, 0, 0};
        std::memcpy(record + offset, empty, sizeof empty);
    }
    // The data is left as takeSlot gave it; setRecordData fills it.
    ++t.count;
    return h;
}

int DataBase::setRecordData(RecordHandle record, const void* data) {
    // Copies the table's whole dataSize from data, which must be that long, then passes the record
    // to updateIndexes. Answers 1, or 0 for a null record or data.
    if (record == 0 || data == nullptr)
        return 0;
    std::memcpy(getRecordData(record), data, tables[tableOf(record)].dataSize);
    updateIndexes(record);
    return 1;
}

void DataBase::notifyRelation(const RELATION_DESC& relation, RecordHandle parent,
                              RecordHandle child, uint32_t code) {
    // Only a callbackIndex naming a registered entry that has a function is called; the event
    // carries the context given to addChangeCallback.
    if (relation.callbackIndex < 0 || static_cast<size_t>(relation.callbackIndex) >= callbacks.size())
        return;
    const Callback& cb = callbacks[relation.callbackIndex];
    if (!cb.function)
        return;
    RelationEvent event{this, parent, child, code, cb.context};
    cb.function(&event);
}

void DataBase::unlinkChild(const RELATION_DESC& relation, RecordHandle child, bool notify) {
    // The child must be linked: its OWNER word is the parent's head, whose count drops before the
    // neighbours are spliced together.
    const RecordHandle l = child + relation.childLinkOffset;
    // The child's link is looked up in the page table once, as in link.
    auto* place = static_cast<uint8_t*>(resolve(l));
    uint32_t words[3];
    std::memcpy(words, place, sizeof words);
    const RecordHandle next = words[NEXT], prev = words[PREV], head = words[OWNER];
    linksChanged(relation.id);
    wr(head, COUNT, rd(head, COUNT) - 1);
    wr(prev, NEXT, next);
    wr(next, PREV, prev);
    // Back to the unlinked form that link and deleteRecord test: NEXT and PREV on itself, owner 0.
    const uint32_t alone[4] = {l, l, 0, 0};
    std::memcpy(place, alone, sizeof alone);
    // Bit 1 of notifyFlags reports each unlinked child with code 1; bit 2 reports code 2, with no
    // child, once the parent's list has just become empty.
    if (notify && relation.notifyFlags) {
        RecordHandle parent = head - relation.parentLinkOffset;
        RELATION_DESC copy = relation; // the callback may grow the descriptor array
        if (copy.notifyFlags & 1)
            notifyRelation(copy, parent, child, 1);
        if ((copy.notifyFlags & 2) && rd(head, COUNT) == 0)
            notifyRelation(copy, parent, 0, 2);
    }
}

int DataBase::deleteRecord(RecordHandle r, int notify) {
    // deleting holds the records whose deletion is under way; a cascade that reaches one again
    // answers 0 instead of recursing.
    if (r == 0 || deleting.count(r))
        return 0;
    deleting.insert(r);
    const uint32_t table = tableOf(r);

    // The descriptor is copied (a callback may grow the array) only for a
    // side the record takes and, as a parent, only with children: a unit
    // record heads dozens of empty lists, which the memset below clears.
    for (size_t i = 0; i < tables[table].relationIds.size(); ++i) {
        const uint32_t id = tables[table].relationIds[i];
        if (relations[id].childTable != table)
            continue;
        const RELATION_DESC rel = relations[id];
        RecordHandle l = r + rel.childLinkOffset;
        // Only linked sides: owner set and NEXT not on the link itself.
        if (rd(l, OWNER) != 0 && rd(l, NEXT) != l)
            unlinkChild(rel, r, notify != 0);
    }

    for (size_t i = 0; i < tables[table].relationIds.size(); ++i) {
        const uint32_t id = tables[table].relationIds[i];
        if (relations[id].parentTable != table)
            continue;
        const RecordHandle head = r + relations[id].parentLinkOffset;
        if (rd(head, FIRST) == head)
            continue;
        const RELATION_DESC rel = relations[id];
        // Rule 0 cascades: deleting a child unlinks it from this list, so firstChild moves on.
        if (rel.deleteRule == 0) {
            for (RecordHandle c; (c = firstChild(r, rel.id)) != 0;) {
                // a child already being deleted (a cycle of cascades) is only
                // taken out of this list, so that the loop moves on
                if (!deleteRecord(c, notify))
                    if (firstChild(r, rel.id) == c)
                        unlinkChild(rel, c, notify != 0);
            }
        } else if (rel.deleteRule == 1) {
            // Rule 1 unlinks each child, notifying as asked; the children stay.
            for (RecordHandle c; (c = firstChild(r, rel.id)) != 0;)
                unlinkChild(rel, c, notify != 0);
        } else {
            // The slot is about to be cleared and reused: children that kept
            // pointing at it would corrupt whatever record takes it next.
            linksChanged(rel.id);
            // Each child's link is reset to the unlinked form with no callback; counts are not
            // lowered per child, and the head is emptied at the end instead.
            for (RecordHandle l = rd(head, FIRST); l != head;) {
                RecordHandle next = rd(l, NEXT);
                wr(l, NEXT, l);
                wr(l, PREV, l);
                wr(l, OWNER, 0);
                l = next;
            }
            wr(head, FIRST, head);
            wr(head, LAST, head);
            wr(head, COUNT, 0);
        }
    }

    RecordHandle next = rd(r, NEXT), prev = rd(r, PREV);
    wr(prev, NEXT, next);
    wr(next, PREV, prev);

    for (size_t i = 0; i < tables[table].indexIds.size(); ++i) {
        const INDEX_DESC& ix = indexes[tables[table].indexIds[i]];
        // A nonzero colour word means the record is in that index's tree.
        if (rd(r + ix.linkOffset, COLOUR) != 0)
            eraseFromIndex(ix, r);
    }

    TABLE_DESC& t = tables[table];
    // Header, links and data are zeroed and the slot goes to the front of the free list, so its
    // DATA word no longer names its data, which deleteAllRecords uses to tell live records.
    std::memset(resolve(r), 0, t.recordSize + t.dataSize);
    wr(r, 0, t.freeHead);
    t.freeHead = r;
    --t.count;
    deleting.erase(r);
    return 1;
}

uint32_t DataBase::deleteAllRecords(uint32_t table) {
    // System tables are never emptied this way; an unknown, anchorless or empty table answers 0,
    // any other the number of records gone.
    if (table == 0 || table >= tables.size() || tables[table].anchor == 0 || table == sysTablesId ||
        table == sysFieldsId || table == indexHeadersId)
        return 0;
    const uint32_t before = tables[table].count;
    if (before == 0)
        return 0;
    // Called back from a delete under way, whose records must stay where it left them.
    if (!deleting.empty()) {
        // One by one, stopping at a record already under deletion, answering how many went.
        while (const RecordHandle r = firstRecord(table))
            if (!deleteRecord(r, 0))
                break;
        return before - tables[table].count;
    }
    const uint32_t recordSize = tables[table].recordSize;
    // A slot zeroed by deleteRecord has 0 in its DATA word.
    auto alive = [&](RecordHandle r) { return rd(r, DATA) == r + recordSize; };

    // Cascades run first, the way deleteRecord runs them, while every record
    // of the table is still whole; one may take records of this table along.
    std::vector<RecordHandle> records;
    for (size_t i = 0; i < tables[table].relationIds.size(); ++i) {
        const RELATION_DESC rel = relations[tables[table].relationIds[i]];
        if (rel.parentTable != table || rel.childTable == table || rel.deleteRule != 0)
            continue;
        // The record list is taken once, at the first cascading relation, because cascades may
        // delete records of this table while the walk goes on.
        if (records.empty())
            for (RecordHandle r = firstRecord(table); r != 0; r = nextChild(r, 0))
                records.push_back(r);
        for (RecordHandle r : records) {
            // Records an earlier cascade deleted fail alive and are skipped; a child already under
            // deletion is only unlinked, as in deleteRecord.
            for (RecordHandle c; alive(r) && (c = firstChild(r, rel.id)) != 0;)
                if (!deleteRecord(c, 0) && alive(r) && firstChild(r, rel.id) == c)
                    unlinkChild(rel, c, false);
        }
    }

    // Every other link of the records goes with them: their parents' heads
    // in other tables are emptied, their children elsewhere let go.
    TABLE_DESC& t = tables[table];
    struct Side {
        uint32_t relation;
        uint32_t offset;
        bool elsewhere; // as a child: the parent is in another table
        uint32_t rule;
    };
    std::vector<Side> asChild, asParent;
    // A relation goes in one list: as a child side when the table is its child, with elsewhere set
    // when the parent lives in another table, or as a parent side only for children in another
    // table. A relation of the table with itself lands once in asChild, with elsewhere false.
    for (uint32_t id : t.relationIds) {
        const RELATION_DESC& rel = relations[id];
        auto known = [&](const std::vector<Side>& sides) {
            return std::any_of(sides.begin(), sides.end(), [&](const Side& side) { return side.relation == id; });
        };
        // A relation of the table with itself is named twice; its heads go with the records.
        if (rel.childTable == table && !known(asChild))
            asChild.push_back(Side{id, rel.childLinkOffset, rel.parentTable != table, rel.deleteRule});
        else if (rel.parentTable == table && rel.childTable != table)
            asParent.push_back(Side{id, rel.parentLinkOffset, false, rel.deleteRule});
    }
    auto word = [](const uint8_t* record, uint32_t offset, uint32_t index) {
        uint32_t v;
        std::memcpy(&v, record + offset + 4 * index, sizeof v);
        return v;
    };
    std::vector<uint8_t> changed(relations.size(), 0);
    const RecordHandle list = listHead(table);
    // One walk over the live records does the link work on the words directly, not through
    // unlinkChild, so no counts are kept up and no callbacks run.
    for (RecordHandle r = rd(list, FIRST); r != list; r = rd(r, NEXT)) {
        const auto* record = static_cast<const uint8_t*>(resolve(r));
        for (const Side& side : asChild) {
            const RecordHandle owner = word(record, side.offset, OWNER);
            // Unlinked sides are skipped. A parent in another table loses every child, all being
            // records of this table, so its head is emptied outright; heads inside this table
            // vanish with the records.
            if (owner == 0 || word(record, side.offset, NEXT) == r + side.offset)
                continue;
            changed[side.relation] = 1;
            if (side.elsewhere) {
                wr(owner, FIRST, owner);
                wr(owner, LAST, owner);
                wr(owner, COUNT, 0);
            }
        }
        for (const Side& side : asParent) {
            const RecordHandle head = r + side.offset;
            // Children in other tables get the unlinked form; under rule 1 word 3 is cleared too,
            // as unlinkChild leaves it.
            for (RecordHandle l = word(record, side.offset, FIRST); l != head;) {
                const RecordHandle next = rd(l, NEXT);
                wr(l, NEXT, l);
                wr(l, PREV, l);
                wr(l, OWNER, 0);
                if (side.rule == 1)
                    wr(l, 3, 0);
                changed[side.relation] = 1;
                l = next;
            }
        }
    }
    // linksChanged runs once per relation touched, not once per link.
    for (size_t id = 0; id < changed.size(); ++id)
        if (changed[id])
            linksChanged(uint32_t(id));

    // Each tree whose word 2 is nonzero is reset to the empty form addIndex gives it.
    for (uint32_t id : t.indexIds) {
        const INDEX_DESC& ix = indexes[id];
        const RecordHandle tree = rd(ix.header, DATA);
        if (rd(tree, 2) == 0)
            continue;
        const uint32_t emptyTree[4] = {ix.header, ix.header, 0, RED};
        std::memcpy(resolve(tree), emptyTree, sizeof emptyTree);
        indexChanged(id);
    }

    wr(list, FIRST, list);
    wr(list, LAST, list);
    // Every slot is free again, zeroed as deleteRecord leaves it, and taken
    // in page order as from a fresh table.
    const uint32_t slot = t.dataSize + t.recordSize;
    RecordHandle freeHead = 0;
    // Walking pages from the highest down and prepending each page's chain leaves the free list in
    // page order, lowest first, so new records fill pages as in a fresh table.
    for (uint32_t page = static_cast<uint32_t>(pages.size()); page-- > 1;) {
        if (pages[page].table != table || !pages[page].address)
            continue;
        std::memset(pages[page].address, 0, PAGE_SIZE);
        freeHead = threadSlots(page << 20, slot, freeHead);
    }
    t.freeHead = freeHead;
    t.count = 0;
    // The count before, including records that cascades of this table took along.
    return before;
}

// ---- walks and links -------------------------------------------------------

RecordHandle DataBase::firstRecord(uint32_t table) {
    // 0 for an unknown, anchorless or empty table; an empty head's FIRST is the head itself.
    if (table == 0 || table >= tables.size() || tables[table].anchor == 0)
        return 0;
    RecordHandle d = listHead(table);
    RecordHandle first = rd(d, FIRST);
    return first == d ? 0 : first;
}

// The table argument is unused.
RecordHandle DataBase::nextRecord(uint32_t, RecordHandle record) { return nextChild(record, 0); }


bool DataBase::link(uint32_t relation, RecordHandle parent, RecordHandle child) {
    // The tables of parent and child are not checked against the relation, and a link runs no
    // callback.
    if (parent == 0 || child == 0 || relation == 0 || relation >= relations.size())
        return false;
    const RELATION_DESC& r = relations[relation];
    const RecordHandle l = child + r.childLinkOffset;
    // Each link is looked up in the page table once: after a store through
    // a byte pointer the compiler reads the table again for every word.
    auto* place = static_cast<uint8_t*>(resolve(l));
    uint32_t words[3];
    std::memcpy(words, place, sizeof words);
    // a second link would splice the child into two lists at once
    if (words[OWNER] != 0 || words[NEXT] != l)
        return false;
    const RecordHandle head = parent + r.parentLinkOffset;
    auto* list = static_cast<uint8_t*>(resolve(head));
    uint32_t heads[3];
    std::memcpy(heads, list, sizeof heads);
    const RecordHandle last = heads[LAST];
    linksChanged(relation);
    // The child becomes the last link: NEXT the head, PREV the old last, OWNER the head.
    const uint32_t linked[3] = {head, last, head};
    std::memcpy(place, linked, sizeof linked);
    // For an empty list the last link is the head itself, whose first word this sets.
    std::memcpy(static_cast<uint8_t*>(resolve(last)) + 4 * NEXT, &l, sizeof l);
    // Writes LAST and COUNT together. Example: linking under an empty head h sets h's FIRST and
    // LAST to the link, its count from 0 to 1, and the link's NEXT and PREV both to h.
    const uint32_t grown[2] = {l, heads[COUNT] + 1};
    std::memcpy(list + 4 * LAST, grown, sizeof grown);
    return true;
}

bool DataBase::unlink(uint32_t relation, RecordHandle child, bool notify) {
    // False for invalid handles or ids; notify reaches callbacks only for a relation with
    // notifyFlags.
    if (child == 0 || relation == 0 || relation >= relations.size())
        return false;
    const RELATION_DESC& r = relations[relation];
    RecordHandle l = child + r.childLinkOffset;
    // False when the child is not linked in this relation.
    if (rd(l, NEXT) == l || rd(l, OWNER) == 0)
        return false;
    unlinkChild(r, child, notify);
    return true;
}
