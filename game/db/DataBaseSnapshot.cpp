// Restoring a database from a snapshot stream. Everything is read and checked
// in temporary storage first: a short or inconsistent stream leaves the
// database as it was, and a restored one holds no handle that leads outside
// its pages.
#include "game/db/DataBase.h"

#include "functional/fs/LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Bound on every element count read from the stream: the table count, each table's relation and
// index id counts, and the page, relation and index counts. A larger count rejects the stream
// before any of its elements is read.
constexpr uint32_t MAX_COUNT = 1u << 20; // far above any real schema
constexpr uint32_t PAGE = DataBase::PAGE_SIZE;

// Pulls exact byte counts from the snapshot stream and decodes little-endian words. The first read
// that returns 0, or more than was asked, clears ok for good; every later call then fails without
// touching the stream, so a chain of reads joined by && stops at the first failure.
class Reader {
public:
    explicit Reader(DbSnapshotStream& s) : stream(s) {}
    bool bytes(void* buffer, uint32_t count) {
        if (!ok)
            return false;
        uint8_t* p = static_cast<uint8_t*>(buffer);
        // read may deliver fewer bytes than asked, so the loop repeats until count is met; a
        // return of 0 is taken as the end of the stream.
        while (count > 0) {
            uint32_t got = stream.read(p, count);
            if (got == 0 || got > count) {
                ok = false;
                return false;
            }
            p += got;
            count -= got;
        }
        return true;
    }
    bool u32(uint32_t& v) {
        uint8_t b[4];
        if (!bytes(b, 4))
            return false;
        v = readLE32(b, 0);
        return true;
    }
    bool i32(int32_t& v) {
        uint32_t u;
        if (!u32(u))
            return false;
        // Same bit pattern read as signed: 0xFFFFFFFF gives -1, the kind of negative callbackIndex
        // relation 0 must carry.
        v = static_cast<int32_t>(u);
        return true;
    }
    bool field(FIELD_DESC& f) {
        // A field descriptor takes 28 bytes in the stream: 16 name bytes, then offset, type and
        // size.
        return bytes(f.name, 16) && u32(f.offset) && u32(f.type) && u32(f.size);
    }

private:
    DbSnapshotStream& stream;
    bool ok = true;
};

// The decoded stream, held apart from the database until every check passes. Page numbers index
// pageOwner and pageBytes directly; entry 0 of each is a placeholder because isSlot rejects page 0
// in any handle.
struct Snapshot {
    uint32_t sysTablesId = 0, nextTableId = 0, nextRelationId = 0;
    std::vector<TABLE_DESC> tables;
    std::vector<uint32_t> pageOwner{0};          // by page number, entry 0 reserved
    std::vector<std::vector<uint8_t>> pageBytes{{}}; // by page number
    std::vector<RELATION_DESC> relations;
    std::vector<INDEX_DESC> indexes;
};

// Decodes the sections in fixed order: four header words (the last is the table count), tables,
// pages, relations, indexes. A failed read or a count above MAX_COUNT returns false with s partly
// filled; the caller then drops s, so nothing partial reaches the database.
bool readStream(Reader& in, Snapshot& s) {
    uint32_t count;
    if (!in.u32(s.sysTablesId) || !in.u32(s.nextTableId) || !in.u32(s.nextRelationId) || !in.u32(count))
        return false;
    if (count > MAX_COUNT)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        TABLE_DESC t{};
        uint32_t n;
        if (!in.u32(t.id) || !in.u32(t.dataSize) || !in.u32(t.recordSize) || !in.u32(t.freeHead) ||
            !in.u32(t.anchor) || !in.u32(t.count) || !in.bytes(t.name, 16) || !in.u32(n) || n > MAX_COUNT)
            return false;
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t id;
            if (!in.u32(id))
                return false;
            t.relationIds.push_back(id);
        }
        if (!in.u32(n) || n > MAX_COUNT)
            return false;
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t id;
            if (!in.u32(id))
                return false;
            t.indexIds.push_back(id);
        }
        s.tables.push_back(std::move(t));
    }
    if (!in.u32(count) || count > MAX_COUNT)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t owner;
        if (!in.u32(owner))
            return false;
        // Owner 0 marks a page that is not stored: no page bytes follow it and it gets no page
        // number here.
        if (owner == 0)
            continue;
        // Tested before the push: the page about to be added takes number pageOwner.size(), so the
        // highest accepted page number is MAX_PAGES.
        if (s.pageOwner.size() > DataBase::MAX_PAGES)
            return false;
        std::vector<uint8_t> page(PAGE);
        if (!in.bytes(page.data(), PAGE))
            return false;
        s.pageOwner.push_back(owner);
        s.pageBytes.push_back(std::move(page));
    }
    if (!in.u32(count) || count > MAX_COUNT)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        RELATION_DESC r{};
        if (!in.u32(r.id) || !in.u32(r.parentTable) || !in.u32(r.childTable) ||
            !in.u32(r.parentLinkOffset) || !in.u32(r.childLinkOffset) || !in.u32(r.deleteRule) ||
            !in.i32(r.callbackIndex) || !in.u32(r.notifyFlags) || !in.bytes(r.name, 16))
            return false;
        s.relations.push_back(r);
    }
    if (!in.u32(count) || count > MAX_COUNT)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        INDEX_DESC x{};
        if (!in.u32(x.id) || !in.u32(x.table) || !in.u32(x.header) || !in.u32(x.linkOffset) ||
            !in.i32(x.comparatorKind) || !in.field(x.keyField) || !in.bytes(x.name, 16))
            return false;
        s.indexes.push_back(x);
    }
    return true;
}

// Checks that every handle reachable from the descriptors and the live records
// names a live record (at the right place of the right table).
class Checker {
public:
    // comparatorCount and callbackCount are the sizes of the database's current comparator and
    // callback lists; they bound the comparatorKind and callbackIndex values the descriptors may
    // use.
    Checker(const Snapshot& snap, size_t comparatorCount, size_t callbackCount)
        : s(snap), comparators(comparatorCount), callbacks(callbackCount) {}

    // The order is required: checkDescriptors makes table ids, record sizes and link offsets valid
    // for the helpers used later, checkTables fills live, which every later check consults, and
    // checkRelationLists fills linkOwner, which checkChildLinks reads.
    bool run() {
        return checkDescriptors() && checkTables() && checkRelationLists() && checkChildLinks() &&
               checkIndexes();
    }

    // Checks ids the database keeps across a restore against the snapshot: the indexHeaders table
    // needs at least 16 data bytes; the indexFieldName index must be on sysFields with comparator
    // kind 0, key offset 0 and sysFields data of at least sizeof(FIELD_DESC); the
    // sysFieldsOfTables relation must run from sysTables to sysFields. Each rule applies only when
    // its id is nonzero and within the snapshot's range, so an id the snapshot lacks passes.
    bool checkKeptIds(uint32_t sysFields, uint32_t indexHeaders, uint32_t sysFieldsOfTables,
                      uint32_t indexFieldName) const {
        auto table = [&](uint32_t id) { return id < s.tables.size() ? &s.tables[id] : nullptr; };
        if (auto* t = table(indexHeaders); t && indexHeaders != 0 && t->dataSize < 16)
            return false;
        if (indexFieldName != 0 && indexFieldName < s.indexes.size()) {
            const INDEX_DESC& x = s.indexes[indexFieldName];
            if (x.table != sysFields || x.comparatorKind != 0 || x.keyField.offset != 0 ||
                table(sysFields) == nullptr || table(sysFields)->dataSize < sizeof(FIELD_DESC))
                return false;
        }
        if (sysFieldsOfTables != 0 && sysFieldsOfTables < s.relations.size()) {
            const RELATION_DESC& r = s.relations[sysFieldsOfTables];
            if (r.parentTable != s.sysTablesId || r.childTable != sysFields)
                return false;
        }
        return true;
    }

private:
    const Snapshot& s;
    size_t comparators, callbacks;
    std::set<RecordHandle> live;
    std::map<RecordHandle, RecordHandle> linkOwner; // child link -> head it was found under

    // A slot is the link area (recordSize bytes) followed by the data (dataSize bytes); the table
    // list heads and word 3 of each listed record are located through this layout.
    uint32_t slotSize(uint32_t table) const { return s.tables[table].dataSize + s.tables[table].recordSize; }

    // Every caller passes a handle already accepted by isSlot or isLiveAt, or one inside such a
    // record's link area or first 16 data bytes, so the read stays inside the page.
    uint32_t rd(RecordHandle h, uint32_t w) const {
        return readLE32(s.pageBytes[h >> 20], (h & 0xfff) + 4 * w);
    }

    // A handle is the page number shifted left by 20 with the byte offset in the low 12 bits, and
    // bits 12 to 19 must be zero. Example: page 3, offset 0x40 is 0x300040.
    bool isSlot(RecordHandle h, uint32_t table) const {
        uint32_t page = h >> 20, offset = h & 0xfff;
        if ((h & 0xff000) != 0 || page == 0 || page >= s.pageOwner.size() || s.pageOwner[page] != table)
            return false;
        uint32_t slot = slotSize(table);
        // Only whole slots before the page's last byte count: with a page of 4,096 bytes and a
        // 64-byte slot, 4,095 / 64 = 63 slots, so offset 4,032 is rejected though it would fit.
        // readSnapshot zeroes that spare tail.
        return offset % slot == 0 && offset / slot < (PAGE - 1) / slot;
    }
    bool isLive(RecordHandle h, uint32_t table) const { return isSlot(h, table) && live.count(h); }
    // a link or node at offset inside a live record of table
    bool isLiveAt(RecordHandle h, uint32_t table, uint32_t offset) const {
        // h >= offset keeps h - offset from wrapping below zero into an unrelated large handle.
        return h >= offset && isLive(h - offset, table);
    }

    // A link or tree node takes 16 aligned bytes past the first 16 of the link area, which hold
    // the record's own place in its table list, and must end within recordSize; the 64-bit sum
    // keeps a huge offset from wrapping past the test.
    static bool linkOffsetFits(uint32_t offset, const TABLE_DESC& t) {
        return offset >= 16 && offset % 16 == 0 && uint64_t(offset) + 16 <= t.recordSize;
    }

    bool checkDescriptors() const {
        const size_t T = s.tables.size(), R = s.relations.size(), I = s.indexes.size();
        // Entry 0 of tables must exist, and the next ids must lie at or past the stored counts so
        // that new tables and relations do not reuse a stored id.
        if (T == 0 || s.nextTableId < T || s.nextRelationId < R)
            return false;
        // With any real table present, sysTables must be one of them and have at least 16 data
        // bytes, since each table's record list has its head there.
        if (T > 1 && (s.sysTablesId == 0 || s.sysTablesId >= T || s.tables[s.sysTablesId].dataSize < 16))
            return false;
        for (uint32_t page = 1; page < s.pageOwner.size(); ++page)
            if (s.pageOwner[page] >= T || s.pageOwner[page] == 0)
                return false;
        for (uint32_t i = 1; i < T; ++i) {
            const TABLE_DESC& t = s.tables[i];
            // recordSize + dataSize of at most PAGE - 1 guarantees at least one slot per page
            // besides the spare byte isSlot keeps.
            if (t.id != i || t.recordSize < 16 || t.recordSize % 16 != 0 ||
                uint64_t(t.recordSize) + t.dataSize > PAGE - 1)
                return false;
            for (uint32_t r : t.relationIds)
                if (r == 0 || r >= R || (s.relations[r].parentTable != i && s.relations[r].childTable != i))
                    return false;
            for (uint32_t x : t.indexIds)
                if (x == 0 || x >= I || s.indexes[x].table != i)
                    return false;
        }
        if (R > 0) {
            const RELATION_DESC& r0 = s.relations[0];
            // Relation 0 is a placeholder: no link offsets and a negative callbackIndex.
            if (r0.parentLinkOffset != 0 || r0.childLinkOffset != 0 || r0.callbackIndex >= 0)
                return false;
        }
        // Links are checked through these lists: each table names each of its
        // relations once per side it takes, as createRelation lists them.
        size_t listed = 0;
        for (uint32_t i = 1; i < T; ++i) {
            std::vector<uint32_t> ids = s.tables[i].relationIds;
            std::sort(ids.begin(), ids.end());
            // Counts each run of equal ids after sorting. Example: relation 5 with table 3 as both
            // parent and child must appear exactly twice in table 3's list; relation 7 from table
            // 3 to table 4 exactly once in each of their lists.
            for (size_t j = 0, k = 0; j < ids.size(); j = k) {
                while (k < ids.size() && ids[k] == ids[j])
                    ++k;
                const RELATION_DESC& r = s.relations[ids[j]];
                if (k - j != size_t(r.parentTable == i) + size_t(r.childTable == i))
                    return false;
            }
            listed += ids.size();
        }
        // The per-table test fixes how often each listed relation appears; this total catches one
        // left out. Each real relation has two sides, so complete lists sum to 2 * (R - 1), and
        // any missing side makes the sum smaller.
        if (listed != 2 * (R > 0 ? R - 1 : 0))
            return false;
        for (uint32_t i = 1; i < R; ++i) {
            const RELATION_DESC& r = s.relations[i];
            // A relation of a table with itself needs two different link offsets, since both sides
            // live in the same record.
            if (r.id != i || r.parentTable == 0 || r.parentTable >= T || r.childTable == 0 || r.childTable >= T ||
                !linkOffsetFits(r.parentLinkOffset, s.tables[r.parentTable]) ||
                !linkOffsetFits(r.childLinkOffset, s.tables[r.childTable]) ||
                (r.parentTable == r.childTable && r.parentLinkOffset == r.childLinkOffset) ||
                (r.callbackIndex >= 0 && size_t(r.callbackIndex) >= callbacks))
                return false;
        }
        for (uint32_t i = 1; i < I; ++i) {
            const INDEX_DESC& x = s.indexes[i];
            if (x.id != i || x.table == 0 || x.table >= T || !linkOffsetFits(x.linkOffset, s.tables[x.table]) ||
                x.comparatorKind < 0 || size_t(x.comparatorKind) >= comparators)
                return false;
            // Key widths by comparator kind; kinds past the table use 1 byte. Example: kind 4 is 8
            // bytes wide, so a key at offset 10 needs dataSize of at least 18.
            static const uint32_t keyWidth[] = {1, 4, 2, 1, 8, 8};
            uint32_t width = size_t(x.comparatorKind) < 6 ? keyWidth[x.comparatorKind] : 1;
            if (uint64_t(x.keyField.offset) + width > s.tables[x.table].dataSize)
                return false;
        }
        // Every link and tree node of a record has its own 16 bytes.
        std::vector<std::vector<uint32_t>> slots(T);
        // Collects each table's link offsets, parent sides, child sides and tree nodes alike; a
        // repeated offset would make two links share bytes.
        for (uint32_t i = 1; i < R; ++i) {
            slots[s.relations[i].parentTable].push_back(s.relations[i].parentLinkOffset);
            slots[s.relations[i].childTable].push_back(s.relations[i].childLinkOffset);
        }
        for (uint32_t i = 1; i < I; ++i)
            slots[s.indexes[i].table].push_back(s.indexes[i].linkOffset);
        for (std::vector<uint32_t>& offsets : slots) {
            std::sort(offsets.begin(), offsets.end());
            if (std::adjacent_find(offsets.begin(), offsets.end()) != offsets.end())
                return false;
        }
        return true;
    }

    // Free chains and record lists; fills the set of live records.
    bool checkTables() {
        for (uint32_t i = 1; i < s.tables.size(); ++i) {
            const TABLE_DESC& t = s.tables[i];
            std::set<RecordHandle> free;
            // isSlot is tested before the step reads the next handle, and the set rejects a slot
            // met twice, so a chain that loops back fails instead of running forever.
            for (RecordHandle h = t.freeHead; h != 0; h = rd(h, 0))
                if (!isSlot(h, i) || !free.insert(h).second)
                    return false;
            // A table without an anchor has no record list and so no live records.
            if (t.anchor == 0)
                continue;
            if (!isSlot(t.anchor, s.sysTablesId) || free.count(t.anchor))
                return false;
            // The list head is the first 16 data bytes of the table's anchor record in sysTables.
            const RecordHandle head = t.anchor + s.tables[s.sysTablesId].recordSize;
            RecordHandle prev = head;
            for (RecordHandle h = rd(head, 0); h != head; prev = h, h = rd(h, 0)) {
                // Each listed record holds next in word 0, previous in word 1, zero in word 2 and
                // its own data address in word 3. Rejecting a record already live, from this list
                // or an earlier one, also ends any loop that misses the head.
                if (!isSlot(h, i) || free.count(h) || live.count(h) || rd(h, 1) != prev || rd(h, 2) != 0 ||
                    rd(h, 3) != h + t.recordSize)
                    return false;
                live.insert(h);
            }
            // Closing the circle: the head's previous word must name the last record walked.
            if (rd(head, 1) != prev)
                return false;
        }
        // anchors must be records of sysTables that its own list holds
        for (uint32_t i = 1; i < s.tables.size(); ++i)
            if (s.tables[i].anchor != 0 && !live.count(s.tables[i].anchor))
                return false;
        return true;
    }

    bool checkRelationLists() {
        // By relation, not by the table's list: that names a relation of a table
        // with itself twice, and each list must be walked once.
        std::vector<std::vector<uint32_t>> parentOf(s.tables.size());
        for (uint32_t i = 1; i < s.relations.size(); ++i)
            parentOf[s.relations[i].parentTable].push_back(i);
        // Walks, for every live record, the child list of each relation whose parent table owns
        // it; linkOwner learns links only here.
        for (RecordHandle h : live) {
            const uint32_t table = s.pageOwner[h >> 20];
            for (uint32_t id : parentOf[table]) {
                const RELATION_DESC& r = s.relations[id];
                const RecordHandle head = h + r.parentLinkOffset;
                RecordHandle prev = head;
                uint32_t n = 0;
                for (RecordHandle l = rd(head, 0); l != head; prev = l, l = rd(l, 0)) {
                    // Each child link must sit at childLinkOffset in a live record of the child
                    // table, point back at the previous link and hold its list head in word 2;
                    // emplace fails for a link already met, so a link in two lists, or a loop, is
                    // rejected.
                    if (!isLiveAt(l, r.childTable, r.childLinkOffset) || rd(l, 1) != prev || rd(l, 2) != head ||
                        !linkOwner.emplace(l, head).second)
                        return false;
                    ++n;
                }
                // The head keeps the last link in word 1 and the child count in word 2: a parent
                // with three children holds 3.
                if (rd(head, 1) != prev || rd(head, 2) != n)
                    return false;
            }
        }
        return true;
    }

    bool checkChildLinks() const {
        for (RecordHandle h : live) {
            const uint32_t table = s.pageOwner[h >> 20];
            // A relation of the table with itself is listed twice and so checked twice, with the
            // same outcome.
            for (uint32_t id : s.tables[table].relationIds) {
                const RELATION_DESC& r = s.relations[id];
                if (r.childTable != table)
                    continue;
                const RecordHandle l = h + r.childLinkOffset;
                const RecordHandle owner = rd(l, 2);
                // Word 2 of a child link names its parent's list head; 0 means unlinked, and then
                // the link points at itself both ways.
                if (owner == 0) {
                    if (rd(l, 0) != l || rd(l, 1) != l)
                        return false;
                } else {
                    // A linked child must have been met in checkRelationLists under that same
                    // head, so its stored parent and the list it sits in agree.
                    auto it = linkOwner.find(l);
                    if (it == linkOwner.end() || it->second != owner)
                        return false;
                }
            }
        }
        return true;
    }

    bool checkIndexes() const {
        for (uint32_t i = 1; i < s.indexes.size(); ++i) {
            const INDEX_DESC& x = s.indexes[i];
            const RecordHandle H = x.header;
            // The header must be a live record whose data holds the tree's 16 header bytes.
            if (!live.count(H) || s.tables[s.pageOwner[H >> 20]].dataSize < 16)
                return false;
            // Word 3 of a live record is its data address, as checkTables proved, so hd is the
            // header's data: word 2 the root, words 0 and 1 the two extreme nodes.
            const RecordHandle hd = rd(H, 3);
            uint32_t inTree = 0;
            // Counts the table's live records whose node has a nonzero colour word, that is, the
            // records claiming to be in this tree.
            for (RecordHandle h : live)
                if (s.pageOwner[h >> 20] == x.table && rd(h + x.linkOffset, 3) != 0)
                    ++inTree;
            const RecordHandle root = rd(hd, 2);
            // An empty tree: no record may claim a colour, and the header's words 0 and 1 name the
            // header record itself.
            if (root == 0) {
                if (inTree != 0 || rd(hd, 0) != H || rd(hd, 1) != H)
                    return false;
                continue;
            }
            // The root's word 2 names the header H in place of a parent node.
            if (!isLiveAt(root, x.table, x.linkOffset) || rd(root, 2) != H)
                return false;
            // iterative walk: every node once, parents matching, colours sane
            std::vector<RecordHandle> todo{root};
            std::set<RecordHandle> seen;
            while (!todo.empty()) {
                RecordHandle n = todo.back();
                todo.pop_back();
                uint32_t colour = rd(n, 3);
                // Colour must be 1 or 2; seen rejects a node reached twice, so a loop or a shared
                // child fails and the walk ends.
                if ((colour != 1 && colour != 2) || !seen.insert(n).second)
                    return false;
                for (uint32_t w : {0u, 1u}) {
                    RecordHandle c = rd(n, w);
                    if (c == 0)
                        continue;
                    if (!isLiveAt(c, x.table, x.linkOffset) || rd(c, 2) != n)
                        return false;
                    todo.push_back(c);
                }
            }
            // Every node walked is a coloured live record of the table, so equal counts mean every
            // claiming record is reachable from the root.
            if (seen.size() != inTree)
                return false;
            // The tree is known to be acyclic here, so following word 1 children, and then word 0
            // children, ends at the extreme nodes the header must name.
            RecordHandle m = root;
            while (rd(m, 1))
                m = rd(m, 1);
            if (rd(hd, 1) != m)
                return false;
            m = root;
            while (rd(m, 0))
                m = rd(m, 0);
            if (rd(hd, 0) != m)
                return false;
        }
        return true;
    }
};

} // namespace

// Nothing in the database changes until the stream is fully read and every check passes; only then
// is it cleared and rebuilt from s.
bool DataBase::readSnapshot(DbSnapshotStream& stream) {
    Snapshot s;
    Reader in(stream);
    if (!readStream(in, s))
        return false;
    // The bounds come from this database's registered comparators and callbacks, which the stream
    // does not carry.
    Checker check(s, comparators.size(), callbacks.size());
    if (!check.run() || !check.checkKeptIds(sysFieldsId, indexHeadersId, sysFieldsOfTablesId, indexFieldNameId))
        return false;

    clear();
    sysTablesId = s.sysTablesId;
    nextTableId = s.nextTableId;
    nextRelationId = s.nextRelationId;
    // not in the stream; must not hand out an id the stream already uses
    nextIndexId = std::max<uint32_t>(nextIndexId, static_cast<uint32_t>(s.indexes.size()));

    // Names are built from a 16-byte string: c_str stops at the first zero byte, or keeps all 16
    // bytes when there is none.
    tables = std::move(s.tables);
    // entry 0 is reserved and never named
    for (const TABLE_DESC& t : tables)
        if (t.id != 0)
            tableNames.emplace(makeName(std::string(t.name, 16).c_str()), t.id);

    // Placeholder entry for page 0, which no accepted handle names, matching entry 0 of the
    // snapshot's page lists.
    pages.push_back(PAGE_DESC{nullptr, 0});
    for (uint32_t page = 1; page < s.pageOwner.size(); ++page) {
        RecordHandle p = allocatePage(s.pageOwner[page]);
        uint8_t* address = static_cast<uint8_t*>(resolve(p));
        // The page is copied byte for byte, so the handles stored in it are unchanged.
        std::memcpy(address, s.pageBytes[page].data(), PAGE_SIZE);
        // the bytes behind the last slot end any text that runs to the page's end
        const TABLE_DESC& t = tables[s.pageOwner[page]];
        uint32_t slot = t.dataSize + t.recordSize;
        // Example: a 48-byte slot in a page of 4,096 bytes gives 4,095 / 48 = 85 slots, 4,080
        // bytes used and 16 bytes zeroed.
        uint32_t used = (PAGE_SIZE - 1) / slot * slot;
        std::memset(address + used, 0, PAGE_SIZE - used);
    }

    relations = std::move(s.relations);
    for (const RELATION_DESC& r : relations)
        if (r.id != 0)
            relationNames.emplace(makeName(std::string(r.name, 16).c_str()), r.id);
    indexes = std::move(s.indexes);
    for (const INDEX_DESC& x : indexes)
        if (x.id != 0)
            indexNames.emplace(makeName(std::string(x.name, 16).c_str()), x.id);
    return true;
}
