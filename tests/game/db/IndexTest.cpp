/*
 * Tests the database's ordered indexes, which are red-black trees whose nodes lie inside the
 * records at each index's linkOffset and hang from a header record. checkTree reads the node words
 * directly and checks colours, parent links, black heights and the header's extremes against the
 * count a test expects. The other tests cover the key comparators and how createIndex picks one
 * from a field type. They also cover lower-bound and exact look-ups, the order of equal keys, and
 * change stamps, comparing random runs with std::multimap models fed the same steps.
 */
#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>

using namespace dbtest;

namespace {

// Walks the index from the lower bound of lowest through nextInIndex; the cap of 100000 ends the
// walk if the links ever form a cycle, instead of hanging the test.
std::vector<RecordHandle> indexOrder(DataBase& db, uint32_t index, const void* lowest) {
    std::vector<RecordHandle> out;
    for (RecordHandle r = db.findByKey(index, lowest); r != 0 && out.size() < 100000;
         r = db.nextInIndex(index, r))
        out.push_back(r);
    return out;
}

// Header data words of an index: rightmost, leftmost, root, colour.
std::array<uint32_t, 4> headerOf(DataBase& db, uint32_t index) {
    const INDEX_DESC* ix = db.getIndexDesc(index);
    std::array<uint32_t, 4> h;
    std::memcpy(h.data(), db.getRecordData(ix->header), sizeof h);
    return h;
}

// Checks the red-black rules and the links below node; answers the black height.
int checkSubtree(DataBase& db, RecordHandle node, RecordHandle parent, uint32_t& count) {
    // A null child counts as a black leaf of height 1.
    if (node == 0)
        return 1;
    ++count;
    // Node words: 0 is the right child, 1 the left child, 2 the parent and 3 the colour, with 1
    // for black and 2 for red; a node whose colour word is 0 is in no tree.
    EXPECT_EQ(word(db, node, 2), parent);
    uint32_t colour = word(db, node, 3);
    EXPECT_TRUE(colour == 1 || colour == 2);
    RecordHandle right = word(db, node, 0), left = word(db, node, 1);
    if (colour == 2) {
        EXPECT_TRUE(right == 0 || word(db, right, 3) == 1) << "red node with red child";
        EXPECT_TRUE(left == 0 || word(db, left, 3) == 1) << "red node with red child";
    }
    int lh = checkSubtree(db, left, node, count);
    int rh = checkSubtree(db, right, node, count);
    EXPECT_EQ(lh, rh) << "unequal black heights";
    // Adds one only for a black node, so a black node with two red children over null leaves
    // answers 2.
    return lh + (colour == 1 ? 1 : 0);
}

void checkTree(DataBase& db, uint32_t index, uint32_t expectedCount) {
    const INDEX_DESC* ix = db.getIndexDesc(index);
    auto h = headerOf(db, index);
    // The header's own colour word must be 2 whether or not the tree is empty.
    EXPECT_EQ(h[3], 2u);
    uint32_t count = 0;
    if (h[2] == 0) {
        // An empty tree has root 0, and both extremes point back at the header record.
        EXPECT_EQ(h[0], ix->header);
        EXPECT_EQ(h[1], ix->header);
    } else {
        EXPECT_EQ(word(db, h[2], 3), 1u) << "root not black";
        // The root's parent word holds the header's handle.
        checkSubtree(db, h[2], ix->header, count);
        RecordHandle n = h[2];
        // The leftmost node is found by following left children from the root, and the rightmost
        // by following right children; both must match the header.
        while (word(db, n, 1))
            n = word(db, n, 1);
        EXPECT_EQ(h[1], n) << "leftmost";
        n = h[2];
        while (word(db, n, 0))
            n = word(db, n, 0);
        EXPECT_EQ(h[0], n) << "rightmost";
    }
    EXPECT_EQ(count, expectedCount);
}

// One table with an index on the first of its two words; add puts an unindexed tag in the second
// word, which tells apart records with equal keys.
struct U32Table {
    DataBase db{"x"};
    uint32_t table;
    uint32_t index;
    U32Table() {
        auto f = fields({field("Key", 0, FT_INT32, 4)});
        table = db.createTable("T", 8, f.data());
        index = db.createIndex("T.Key", table, "Key");
    }
    RecordHandle add(uint32_t key, uint32_t tag = 0) {
        RecordHandle r = db.newRecord(table);
        const uint32_t data[2] = {key, tag};
        db.setRecordData(r, data);
        return r;
    }
};

} // namespace

TEST(DataBaseComparators, each_kind_orders_its_keys) {
    struct Case {
        KeyComparator less;
        std::vector<uint8_t> a, b;
        int aLess, bLess;
        const char* what;
    };
    // bytes copies a value's memory; text keeps the terminating zero byte.
    auto bytes = [](auto v) {
        std::vector<uint8_t> out(sizeof v);
        std::memcpy(out.data(), &v, sizeof v);
        return out;
    };
    auto text = [](const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s) + 1); };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each case is checked both ways round: aLess is less(a, b) and bLess is less(b, a). Text
    // compares bytes as unsigned values and by case, and a prefix comes first. The unsigned kinds
    // put their largest values last, and any comparison involving NaN answers 1 in both orders.
    const Case cases[] = {
        {DataBase::lessText, text("Ax"), text("Axe"), 1, 0, "prefix first"},
        {DataBase::lessText, text("a\xe4"), text("az"), 0, 1, "228 after 122"},
        {DataBase::lessText, text("Axe"), text("axe"), 1, 0, "case counts"},
        {DataBase::lessText, text("same"), text("same"), 0, 0, "equal"},
        {DataBase::lessU32, bytes(uint32_t(0xffffffff)), bytes(uint32_t(1)), 0, 1, "u32 unsigned"},
        {DataBase::lessU16, bytes(uint16_t(0x8000)), bytes(uint16_t(2)), 0, 1, "u16 unsigned"},
        {DataBase::lessU8, bytes(uint8_t(200)), bytes(uint8_t(3)), 0, 1, "u8 unsigned"},
        {DataBase::lessI64, bytes(int64_t(-1)), bytes(int64_t(1)), 1, 0, "i64 signed"},
        {DataBase::lessI64, bytes(int64_t(1) << 40), bytes(int64_t(1) << 39), 0, 1, "i64 wide"},
        {DataBase::lessDouble, bytes(-2.5), bytes(1.0), 1, 0, "double"},
        {DataBase::lessDouble, bytes(nan), bytes(1.0), 1, 1, "NaN counts as less"},
        {DataBase::lessDouble, bytes(nan), bytes(nan), 1, 1, "NaN with NaN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.less(c.a.data(), c.b.data()), c.aLess);
        EXPECT_EQ(c.less(c.b.data(), c.a.data()), c.bLess);
    }
}

TEST(DataBaseIndex, field_types_choose_their_comparator_through_create_index) {
    // Six fields of different types at fixed offsets, matching the 32-byte Row below.
    auto f = fields({field("S", 0, FT_STRING, 8), field("U32", 8, FT_INT32, 4),
                     field("U16", 12, FT_INT16, 2), field("U8", 14, FT_INT8, 1),
                     field("D", 16, FT_DOUBLE, 8), field("I64", 24, FT_INT64, 8)});
    struct Row {
        char s[8];
        uint32_t u32;
        uint16_t u16;
        uint8_t u8, pad;
        double d;
        int64_t i64;
    };
    static_assert(sizeof(Row) == 32);
    const Row rows[] = {{"b", 1, 1, 1, 0, 1.0, 1},
                        {"a\xe4", 0xffffffff, 0xffff, 255, 0, -3.0, -1},
                        {"az", 7, 7, 7, 0, 2.0, int64_t(1) << 40}};
    DataBase db("x");
    uint32_t t = db.createTable("T", sizeof(Row), f.data());
    struct Expect {
        const char* field;
        int32_t kind;
        std::vector<int> order; // row numbers in key order
    };
    // createIndex must pick comparatorKind 0 to 5 from the field type, and each order follows from
    // the rows. For S, az comes first, then the row whose second byte is 228, then b, giving 2, 1,
    // 0.
    const Expect expects[] = {{"S", 0, {2, 1, 0}}, {"U32", 1, {0, 2, 1}}, {"U16", 2, {0, 2, 1}},
                              {"U8", 3, {0, 2, 1}}, {"D", 4, {1, 0, 2}},  {"I64", 5, {1, 0, 2}}};
    std::vector<uint32_t> ids;
    for (const Expect& e : expects)
        ids.push_back(db.createIndex(e.field, t, e.field));
    std::vector<RecordHandle> recs;
    for (const Row& r : rows) {
        recs.push_back(db.newRecord(t));
        db.setRecordData(recs.back(), &r);
    }
    // The probe must start below every row, so the double and signed fields are set below the
    // negative values -3.0 and -1 that the rows hold.
    Row lowest{};
    lowest.d = -1e300;
    lowest.i64 = std::numeric_limits<int64_t>::min();
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(expects[i].field);
        ASSERT_NE(ids[i], 0u);
        EXPECT_EQ(db.getIndexDesc(ids[i])->comparatorKind, expects[i].kind);
        std::vector<RecordHandle> want;
        for (int n : expects[i].order)
            want.push_back(recs[n]);
        EXPECT_EQ(indexOrder(db, ids[i], &lowest), want);
        checkTree(db, ids[i], 3);
    }
}

TEST(DataBaseIndex, lower_bound_on_empty_above_and_between_keys) {
    U32Table t;
    const uint32_t key10[2] = {10, 0};
    // With no records, the lower bound is 0. Later, 10 lies between 5 and 20 and finds 20, and 21
    // lies above both and finds none. Stepping past the last record, or from handle 0, also gives
    // 0.
    EXPECT_EQ(t.db.findByKey(t.index, key10), 0u);
    RecordHandle r5 = t.add(5), r20 = t.add(20);
    (void)r5;
    EXPECT_EQ(t.db.findByKey(t.index, key10), r20);
    const uint32_t key21[2] = {21, 0};
    EXPECT_EQ(t.db.findByKey(t.index, key21), 0u);
    EXPECT_EQ(t.db.nextInIndex(t.index, r20), 0u);
    EXPECT_EQ(t.db.nextInIndex(t.index, 0), 0u);
}

TEST(DataBaseIndex, equal_keys_stand_in_the_order_their_data_was_last_set) {
    U32Table t;
    // Three records with key 7 stand in the order they were added. Setting a's data again,
    // unchanged, moves it behind c, so setting data reinserts a record after every equal key.
    RecordHandle a = t.add(7, 1), b = t.add(7, 2), c = t.add(7, 3);
    t.add(3), t.add(9);
    const uint32_t key[2] = {7, 0};
    EXPECT_EQ(t.db.findByKey(t.index, key), a);
    EXPECT_EQ(t.db.nextInIndex(t.index, a), b);
    EXPECT_EQ(t.db.nextInIndex(t.index, b), c);
    const uint32_t same[2] = {7, 1};
    t.db.setRecordData(a, same); // unchanged data still moves it behind
    EXPECT_EQ(t.db.findByKey(t.index, key), b);
    EXPECT_EQ(t.db.nextInIndex(t.index, b), c);
    EXPECT_EQ(t.db.nextInIndex(t.index, c), a);
    checkTree(t.db, t.index, 5);
}

TEST(DataBaseIndex, record_without_data_is_in_no_index_and_leaves_it_unchanged) {
    U32Table t;
    RecordHandle a = t.add(4);
    auto before = headerOf(t.db, t.index);
    RecordHandle bare = t.db.newRecord(t.table);
    // A record whose data was never set has colour word 0 at its node and no successor, and
    // deleting it must leave the header unchanged.
    EXPECT_EQ(word(t.db, bare + t.db.getIndexDesc(t.index)->linkOffset, 3), 0u);
    EXPECT_EQ(t.db.nextInIndex(t.index, bare), 0u);
    EXPECT_EQ(t.db.deleteRecord(bare, 1), 1);
    EXPECT_EQ(headerOf(t.db, t.index), before);
    const uint32_t zero[2] = {0, 0};
    EXPECT_EQ(indexOrder(t.db, t.index, zero), (std::vector<RecordHandle>{a}));
}

TEST(DataBaseIndex, deleting_keeps_the_extremes_and_empties_the_header) {
    U32Table t;
    RecordHandle r2 = t.add(2), r1 = t.add(1), r3 = t.add(3);
    const uint32_t node = t.db.getIndexDesc(t.index)->linkOffset;
    // The header extremes are node handles (a record's handle plus linkOffset); deleting the
    // leftmost or rightmost record moves that extreme to the next record inward.
    EXPECT_EQ(headerOf(t.db, t.index)[1], r1 + node);
    t.db.deleteRecord(r1, 1);
    EXPECT_EQ(headerOf(t.db, t.index)[1], r2 + node);
    t.db.deleteRecord(r3, 1);
    EXPECT_EQ(headerOf(t.db, t.index)[0], r2 + node);
    t.db.deleteRecord(r2, 1);
    RecordHandle h = t.db.getIndexDesc(t.index)->header;
    // After the last delete, the header is back in its empty form: both extremes on itself, root 0
    // and colour 2.
    EXPECT_EQ(headerOf(t.db, t.index), (std::array<uint32_t, 4>{h, h, 0, 2}));
}

TEST(DataBaseIndex, random_inserts_updates_and_deletes_match_a_multimap) {
    U32Table t;
    std::mt19937 rng(777);
    // A multimap insert places an equal key after the ones already there, just as setting data
    // puts a record behind its equals, so whole orders match, ties included. The where map keeps
    // each record's exact entry for erasing.
    std::multimap<uint32_t, RecordHandle> model;
    std::map<RecordHandle, std::multimap<uint32_t, RecordHandle>::iterator> where;
    std::vector<RecordHandle> live;
    for (int step = 0; step < 6000; ++step) {
        // Half the steps add a record (every step while none are live), three in ten give a live
        // record a new key, and two in ten delete one.
        uint32_t op = rng() % 10;
        uint32_t key = rng() % 60; // many equal keys
        if (op < 5 || live.empty()) {
            RecordHandle r = t.add(key);
            live.push_back(r);
            where[r] = model.insert({key, r});
        } else if (op < 8) {
            RecordHandle r = live[rng() % live.size()];
            model.erase(where[r]);
            const uint32_t data[2] = {key, 0};
            t.db.setRecordData(r, data);
            where[r] = model.insert({key, r});
        } else {
            size_t i = rng() % live.size();
            RecordHandle r = live[i];
            model.erase(where[r]);
            where.erase(r);
            live.erase(live.begin() + i);
            ASSERT_EQ(t.db.deleteRecord(r, 1), 1);
        }
        if (step % 500 == 0)
            checkTree(t.db, t.index, static_cast<uint32_t>(model.size()));
    }
    checkTree(t.db, t.index, static_cast<uint32_t>(model.size()));
    std::vector<RecordHandle> expected;
    for (auto& kv : model)
        expected.push_back(kv.second);
    const uint32_t zero[2] = {0, 0};
    EXPECT_EQ(indexOrder(t.db, t.index, zero), expected);
    // Key 60 lies above every key drawn (0 to 59), so it must answer 0; every other key answers
    // the first of its equals or the next larger key.
    for (uint32_t key = 0; key <= 60; ++key) {
        const uint32_t k[2] = {key, 0};
        auto it = model.lower_bound(key);
        EXPECT_EQ(t.db.findByKey(t.index, k), it == model.end() ? 0u : it->second);
    }
}

// ---- lookups at fixed key positions -------------------------------------------

struct LookupFixture : ::testing::Test {
    DataBase db{"x"};
    // laid out like the game's tables: a name at 0, a u16 at 16, a text at 24, a u16 at 42
    uint32_t table;
    uint32_t byName, byU16, byText, byU16At42, byU32, byU8;
    LookupFixture() {
        auto f = fields({field("Name", 0, FT_STRING, 16), field("Type", 16, FT_INT16, 2),
                         field("Text", 24, FT_STRING, 16), field("TypeId", 42, FT_INT16, 2),
                         field("Id", 0, FT_INT32, 4), field("Small", 0, FT_INT8, 1)});
        table = db.createTable("T", 48, f.data());
        byName = db.createIndex("T.Name", table, "Name");
        byU16 = db.createIndex("T.Type", table, "Type");
        byText = db.createIndex("T.Text", table, "Text");
        byU16At42 = db.createIndex("T.TypeId", table, "TypeId");
    }
    // Builds a 48-byte record image; strncpy stops at 15 bytes, so each 16-byte text keeps a zero
    // byte at its end.
    std::vector<uint8_t> image(const char* name, uint16_t type, const char* text, uint16_t typeId) {
        std::vector<uint8_t> d(48, 0);
        std::strncpy(reinterpret_cast<char*>(d.data()), name, 15);
        std::memcpy(&d[16], &type, 2);
        std::strncpy(reinterpret_cast<char*>(&d[24]), text, 15);
        std::memcpy(&d[42], &typeId, 2);
        return d;
    }
    RecordHandle add(const char* name, uint16_t type, const char* text, uint16_t typeId) {
        RecordHandle r = db.newRecord(table);
        db.setRecordData(r, image(name, type, text, typeId).data());
        return r;
    }
};

TEST_F(LookupFixture, every_lookup_on_an_empty_index_answers_zero) {
    auto k = image("Axe", 1, "axe", 1);
    EXPECT_EQ(db.findByString(byName, "Axe"), 0u);
    EXPECT_EQ(db.findByU16Key(byU16, k.data()), 0u);
    EXPECT_EQ(db.findByU16KeyAt42(byU16At42, k.data()), 0u);
    EXPECT_EQ(db.findByStringKey(byText, k.data()), 0u);
    EXPECT_EQ(db.findFromU16Key(byU16, k.data()), 0u);
    EXPECT_EQ(db.findByKey(byName, k.data()), 0u);
}

TEST_F(LookupFixture, text_lookups_need_identical_bytes) {
    RecordHandle axe = add("Axe", 1, "Wood", 1);
    RecordHandle lower = add("axe", 2, "wood", 2);
    RecordHandle high = add("\xe9tude", 3, "Stone", 3);
    add("zebra", 4, "Sto", 4);
    // findByString needs the whole name, byte for byte: a different case, a prefix, a longer name,
    // or a name longer than the field all answer 0.
    EXPECT_EQ(db.findByString(byName, "Axe"), axe);
    EXPECT_EQ(db.findByString(byName, "axe"), lower);
    EXPECT_EQ(db.findByString(byName, "Ax"), 0u);
    EXPECT_EQ(db.findByString(byName, "Axes"), 0u);
    EXPECT_EQ(db.findByString(byName, "\xe9tude"), high);
    EXPECT_EQ(db.findByString(byName, "a name far longer than any field of the table"), 0u);
    const char z[16] = "zzzz";
    EXPECT_EQ(db.findByKey(byName, z), high); // 0xE9 sorts after 'z'
    // findByStringKey reads the text at offset 24 of the image and also needs an exact match, so
    // Ston finds nothing although Stone exists.
    EXPECT_EQ(db.findByStringKey(byText, image("", 0, "Stone", 0).data()), high);
    EXPECT_EQ(db.findByStringKey(byText, image("", 0, "Ston", 0).data()), 0u);
    EXPECT_EQ(db.findByStringKey(byText, image("", 0, "wood", 0).data()), lower);
}

TEST_F(LookupFixture, u16_lookups_answer_the_first_of_equal_keys) {
    RecordHandle a = add("A", 5, "", 40), b = add("B", 5, "", 40), c = add("C", 5, "", 40);
    add("D", 9, "", 90);
    auto k = image("", 5, "", 40);
    // Exact u16 look-ups answer the first of equal keys; once a is set again, it moves behind c
    // and b comes first.
    EXPECT_EQ(db.findByU16Key(byU16, k.data()), a);
    EXPECT_EQ(db.findByU16KeyAt42(byU16At42, k.data()), a);
    db.setRecordData(a, image("A", 5, "", 40).data());
    EXPECT_EQ(db.findByU16Key(byU16, k.data()), b);
    EXPECT_EQ(db.findByU16KeyAt42(byU16At42, k.data()), b);
    EXPECT_EQ(db.nextInIndex(byU16, b), c);
    EXPECT_EQ(db.findByU16Key(byU16, image("", 6, "", 0).data()), 0u);
    // Type 6 is absent: the exact look-up answers 0, while findFromU16Key gives the lower bound,
    // the first record of type 9.
    EXPECT_EQ(db.findFromU16Key(byU16, image("", 6, "", 0).data()), db.findByU16Key(byU16, image("", 9, "", 0).data()));
    EXPECT_EQ(db.findByU16KeyAt42(byU16At42, image("", 0, "", 41).data()), 0u);
}

TEST(DataBaseLookup, u32_and_u8_lookups_are_lower_bounds) {
    DataBase db("x");
    auto f = fields({field("id", 0, FT_INT32, 4), field("small", 0, FT_INT8, 1)});
    uint32_t t = db.createTable("LivingStates", 8, f.data());
    uint32_t byId = db.createIndex("LivState.id", t, "id");
    uint32_t bySmall = db.createIndex("small", t, "small");
    std::vector<RecordHandle> rows(10);
    // Ids 9 down to 1 are added in falling order; the unsigned loop ends when id reaches 0, and
    // rows[0] stays unused.
    for (uint32_t id = 9; id >= 1; --id) { // inserted out of order
        rows[id] = db.newRecord(t);
        const uint32_t data[2] = {id, 0};
        db.setRecordData(rows[id], data);
    }
    struct Case {
        uint32_t key;
        RecordHandle want;
    };
    // Key 0 lies below every id and finds id 1, keys 5 and 9 find themselves, and 10 lies above
    // them all and finds none.
    for (Case c : {Case{0, rows[1]}, Case{5, rows[5]}, Case{9, rows[9]}, Case{10, 0}}) {
        const uint32_t key[2] = {c.key, 0};
        EXPECT_EQ(db.findByU32Key(byId, key), c.want) << c.key;
        EXPECT_EQ(db.findByU8Key(bySmall, key), c.want) << c.key;
    }
}

// Over many pages (and so several memory blocks): every look-up at a fixed key
// position answers what a multimap of the same keys in the same order answers.
TEST_F(LookupFixture, random_records_over_many_pages_look_up_like_multimaps) {
    std::mt19937 rng(58);
    std::multimap<uint16_t, RecordHandle> byType, byTypeId;
    std::multimap<std::string, RecordHandle> byTextModel;
    struct Live {
        RecordHandle record;
        std::multimap<uint16_t, RecordHandle>::iterator type, typeId;
        std::multimap<std::string, RecordHandle>::iterator text;
    };
    std::vector<Live> live;
    auto enter = [&](RecordHandle r, uint16_t type, const std::string& text, uint16_t typeId) {
        return Live{r, byType.insert({type, r}), byTypeId.insert({typeId, r}), byTextModel.insert({text, r})};
    };
    auto forget = [&](const Live& l) {
        byType.erase(l.type);
        byTypeId.erase(l.typeId);
        byTextModel.erase(l.text);
    };
    auto textOf = [](uint32_t n) { return "t" + std::to_string(n); };
    for (int step = 0; step < 100000; ++step) {
        const uint32_t op = rng() % 10;
        // Types are below 3000, type ids below 500 and texts run from t0 to t3999, so equal keys
        // recur in every index.
        const uint16_t type = uint16_t(rng() % 3000), typeId = uint16_t(rng() % 500);
        const std::string text = textOf(rng() % 4000);
        // Half the steps add a record, two in ten rewrite one, and one in ten deletes one by
        // moving the last entry into its place; the rest change nothing. Every step then looks up
        // the key it drew.
        if (op < 5 || live.empty()) {
            live.push_back(enter(add("", type, text.c_str(), typeId), type, text, typeId));
        } else if (op < 7) {
            Live& l = live[rng() % live.size()];
            forget(l);
            db.setRecordData(l.record, image("", type, text.c_str(), typeId).data());
            l = enter(l.record, type, text, typeId);
        } else if (op < 8) {
            const size_t i = rng() % live.size();
            forget(live[i]);
            ASSERT_EQ(db.deleteRecord(live[i].record, 1), 1);
            live[i] = live.back();
            live.pop_back();
        }
        const auto key = image("", type, text.c_str(), typeId);
        // first is the model's lower bound, matching findFromU16Key; equal also needs the same
        // key, as the exact look-ups do.
        auto first = [](const auto& model, const auto& k) {
            auto it = model.lower_bound(k);
            return it == model.end() ? RecordHandle(0) : it->second;
        };
        auto equal = [](const auto& model, const auto& k) {
            auto it = model.lower_bound(k);
            return it == model.end() || it->first != k ? RecordHandle(0) : it->second;
        };
        ASSERT_EQ(db.findFromU16Key(byU16, key.data()), first(byType, type)) << step;
        ASSERT_EQ(db.findByU16Key(byU16, key.data()), equal(byType, type)) << step;
        ASSERT_EQ(db.findByU16KeyAt42(byU16At42, key.data()), equal(byTypeId, typeId)) << step;
        // The texts are plain ASCII, so std::string order agrees with the byte-by-byte order of
        // the text index.
        ASSERT_EQ(db.findByStringKey(byText, key.data()), equal(byTextModel, text)) << step;
    }
    EXPECT_GT(db.getPageCount(), 4u * DataBase::PAGES_PER_BLOCK);
    std::vector<RecordHandle> expected;
    for (const auto& kv : byTextModel)
        expected.push_back(kv.second);
    // The final walk of the text index must list the records in the model's order, ties included.
    EXPECT_EQ(indexOrder(db, byText, image("", 0, "", 0).data()), expected);
}

// A cache of look-ups compares these stamps: a change the tree does not
// show in its stamp would leave the cache answering what the tree no longer says.
TEST_F(LookupFixture, every_change_to_an_index_tree_gives_it_a_stamp_never_seen_before) {
    std::set<uint64_t> seen;
    const uint32_t ids[] = {byName, byU16, byText, byU16At42};
    auto stamps = [&] {
        std::vector<uint64_t> out;
        for (uint32_t id : ids)
            out.push_back(db.indexStamp(id));
        return out;
    };
    // Every index of the table holds every record with data, so all four change together.
    auto expectStep = [&](const char* what, bool changed, auto step) {
        // Each step must move all four stamps or none of them, and every moved stamp must be one
        // not yet in seen.
        SCOPED_TRACE(what);
        const std::vector<uint64_t> before = stamps();
        step();
        const std::vector<uint64_t> after = stamps();
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i] != before[i], changed) << "index " << ids[i];
            if (changed) {
                EXPECT_TRUE(seen.insert(after[i]).second) << "a stamp came back";
            }
        }
    };
    for (uint64_t s : stamps())
        seen.insert(s);
    RecordHandle a = 0, b = 0;
    // A record without data enters no tree and a look-up changes none, so neither moves a stamp;
    // setting data (even the same data again), adding and deleting all move it.
    expectStep("a record without data", false, [&] { a = db.newRecord(table); });
    expectStep("its data", true, [&] { db.setRecordData(a, image("a", 1, "x", 2).data()); });
    expectStep("a second record", true, [&] { b = add("b", 3, "y", 4); });
    expectStep("the same data again", true, [&] { db.setRecordData(b, image("b", 3, "y", 4).data()); });
    expectStep("a delete", true, [&] { db.deleteRecord(a, 0); });
    expectStep("a look-up", false, [&] { db.findByU16Key(byU16, image("", 3, "", 0).data()); });

    const uint32_t other = db.createTable("U", 4, fields({field("Id", 0, FT_INT32, 4)}).data());
    const uint32_t otherIndex = db.createIndex("U.Id", other, "Id");
    // Changes to another table's index leave this table's four stamps alone, yet that index's own
    // stamp must still be new.
    expectStep("another table's index", false, [&] {
        const RecordHandle r = db.newRecord(other);
        const uint32_t key = 7;
        db.setRecordData(r, &key);
    });
    EXPECT_TRUE(seen.insert(db.indexStamp(otherIndex)).second);

    DataBase second("y");
    // Stamps are new across databases too: index 1 of a fresh database shares none with this one.
    EXPECT_TRUE(seen.insert(second.indexStamp(1)).second) << "another database";
    const std::vector<uint64_t> beforeClear = stamps();
    // After clear, each index's stamp must differ from its last one and from every stamp seen so
    // far.
    db.clear();
    for (size_t i = 0; i < beforeClear.size(); ++i) {
        EXPECT_NE(db.indexStamp(ids[i]), beforeClear[i]) << "after clear";
        EXPECT_FALSE(seen.count(db.indexStamp(ids[i]))) << "after clear";
    }
}
