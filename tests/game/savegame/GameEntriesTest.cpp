// The session's game entries on the packed sample data: written, read into a
// fresh game and written again; and damaged entries read without harm.
#include "fixtures/MemoryArchive.h"
#include "fixtures/PackedSampleData.h"
#include "functional/fs/EntryReader.h"
#include "functional/fs/EntryWriter.h"
#include "game/gfx/GfxMgr.h"
#include "game/savegame/GameEntries.h"
#include "game/session/GameSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace GameEntryTags;
using Entries = std::map<uint32_t, std::vector<uint8_t>>;

// The seven entries that saveEntries writes; loadEntries reads them in a different order.
const uint32_t sessionTags[] = { Mine, Dipl, Eres, Euni, Efam, Esto, Work };

struct Sample {
    // Ends whatever game is running and starts a new one; started holds the result, and the
    // fixture asserts on it.
    Sample()
    {
        session->gfxMgr = &gfx;
        session->shutdownGame();
        started = session->initNewGame();
    }
    RecordHandle props(uint32_t typeId) { return s.findUnitTypeRecord(uint16_t(typeId)); }
    RecordHandle unit(PlayerId owner, uint32_t typeId, Point<int> cell, uint32_t flag = 1)
    {
        // The flag argument defaults to 1; the last argument is always 0 here.
        return s.newUnit(owner, props(typeId), cell, flag, 0);
    }
    RecordHandle family(std::initializer_list<RecordHandle> members)
    {
        // Every member is put into one new Families record.
        const RecordHandle f = s.database->newRecord(s.tables.Families);
        for (RecordHandle m : members)
            s.setUnitsFamily(f, m);
        return f;
    }

    // gfx is declared before session, so it is built first and destroyed last, after the session
    // that points at it.
    GfxMgr gfx { &theDataCache() };
    std::unique_ptr<GameSession> session = std::make_unique<GameSession>();
    // Declared after session, so it is bound only once the session exists.
    GameSession& s = *session;
    bool started = false;
};

Entries saveEntries(GameSession& s)
{
    Entries out;
    for (uint32_t tag : sessionTags) {
        // out[tag] makes the empty buffer the writer fills.
        MemoryWriter* writer = new MemoryWriter(&out[tag]);
        EntryWriter w(writer);
        switch (tag) {
        case Mine: writeMineEntry(s, w); break;
        case Dipl: writeDiplEntry(s, w); break;
        case Eres: writeEresEntry(s, w); break;
        case Euni: writeEuniEntry(s, w); break;
        case Efam: writeEfamEntry(s, w); break;
        case Esto: writeEstoEntry(s, w); break;
        case Work: writeWorkEntry(s, w); break;
        }
        // A failed flush is reported but does not stop the remaining tags.
        EXPECT_TRUE(w.flush());
        writer->release();
    }
    return out;
}

// In the loader's order; the players of the scene are made first.
UnitIdMap loadEntries(GameSession& s, const Entries& entries, std::vector<ObjectId>* knights = nullptr)
{
    // Players 4 and 5 are made as in buildScene, because the entries name them.
    s.newPlayer(4, 100, "North", false, 1, 0, false);
    s.newPlayer(5, 200, "South", false, 1, 1, false);
    UnitIdMap units;
    // Set for the whole read and cleared afterwards; a fatal assertion inside a reader would leave
    // it set.
    GameSession::loadingFlag = true;
    // A tag absent from entries is skipped, so damaged sets can leave entries out.
    auto read = [&](uint32_t tag, auto&& reader) {
        auto it = entries.find(tag);
        if (it == entries.end())
            return;
        MemoryEntry* entry = new MemoryEntry(it->second);
        EntryReader in(entry);
        reader(in);
        entry->release();
    };
    // Dipl and Eres come first; Euni fills units, which Efam, Esto and Work then take to translate
    // ids; Mine comes last.
    read(Dipl, [&](EntryReader& in) { readDiplEntry(s, in); });
    read(Eres, [&](EntryReader& in) { readEresEntry(s, in); });
    read(Euni, [&](EntryReader& in) {
        // Each callback call adds its saved id to knights when the caller passes a vector.
        readEuniEntry(s, in, units, [&](ObjectId saved, RecordHandle, uint8_t, uint8_t) {
            if (knights)
                knights->push_back(saved);
        });
    });
    read(Efam, [&](EntryReader& in) { readEfamEntry(s, in, units); });
    read(Esto, [&](EntryReader& in) { readEstoEntry(s, in, units); });
    read(Work, [&](EntryReader& in) { readWorkEntry(s, in, units, 0x2005); });
    read(Mine, [&](EntryReader& in) { readMineEntry(s, in); });
    GameSession::loadingFlag = false;
    return units;
}

struct GameEntries : ::testing::Test {
    void SetUp() override
    {
        // The packed data must be present and the scene's game started, or every test stops here.
        ASSERT_NE(data.archive, nullptr);
        ASSERT_TRUE(scene.started);
    }
    // Players, units with sub-units, a family in its dwelling, a store of 300,
    // an employment, a knight, resources, an animal, a mine cavern and a war.
    void buildScene()
    {
        GameSession& s = scene.s;
        const RecordHandle p4 = s.newPlayer(4, 100, "North", false, 1, 0, false);
        const RecordHandle p5 = s.newPlayer(5, 200, "South", false, 1, 1, false);
        ASSERT_NE(p4, 0u);
        ASSERT_NE(p5, 0u);
        s.setDiplomaticRelation(p4, p5, 3);
        const RecordHandle hut = scene.unit(4, 85, { 40, 40 });
        const RecordHandle head = scene.unit(4, 45, { 42, 42 });
        const RecordHandle spouse = scene.unit(4, 73, { 43, 42 });
        ASSERT_NE(hut, 0u);
        ASSERT_NE(head, 0u);
        ASSERT_NE(spouse, 0u);
        scene.family({ head, spouse });
        s.setUnitsDwelling(head, hut, true);
        const RecordHandle store = scene.unit(4, 94, { 60, 40 });
        ASSERT_NE(s.addResourceToUnit(store, scene.props(11), 300), 0u);
        const RecordHandle workplace = scene.unit(4, 95, { 50, 60 });
        const RecordHandle worker = scene.unit(4, 46, { 52, 60 });
        s.setUnitsEmployer(worker, workplace, true);
        const RecordHandle ship = scene.unit(5, 61, { 100, 100 });
        ASSERT_NE(ship, 0u);
        ASSERT_NE(s.newUnit(5, scene.props(45), ship, 0, 0), 0u);
        ASSERT_NE(s.newUnit(5, scene.props(46), ship, 0, 0), 0u);
        ASSERT_NE(scene.unit(5, 60, { 110, 100 }), 0u);
        ASSERT_NE(scene.unit(3, 36, { 20, 20 }), 0u);
        ASSERT_NE(scene.unit(2, 40, { 22, 20 }), 0u);
        const RecordHandle cavern = scene.unit(3, 190, { 30, 30 });
        ASSERT_NE(cavern, 0u);
        // The object id of the first object listed on the cavern's cell.
        cavernId = s.mapStore.getLink(s.mapStore.getCellValue({ 30, 30 })).objectId;
        s.setMineCavernResAmount(cavernId, 40);
        // The saved id, turned into the loaded session's unit by translateUnitId.
        storeId = s.getUnitsObjectId(store);
    }
    ObjectId cavernId = 0;
    ObjectId storeId = 0;

    PackedSampleData data;
    Sample scene;
};

TEST_F(GameEntries, a_loaded_session_saved_again_gives_the_same_entries)
{
    buildScene();
    const Entries first = saveEntries(scene.s);
    // One relation, between players 4 and 5, with the value 3 set in buildScene.
    EXPECT_EQ(first.at(Dipl), (std::vector<uint8_t> { 1, 4, 5, 3 }));
    // Store of 300: two records of the same unit and type, 255 and 45.
    ASSERT_EQ(first.at(Esto).size(), 4u + 2 * 7);
    EXPECT_EQ(first.at(Esto)[10], 255);
    EXPECT_EQ(first.at(Esto)[17], 45);

    // Loads the first save into a new game, saves it again, then loads and saves once more; the
    // second and third saves must be equal byte for byte.
    Sample second;
    std::vector<ObjectId> knights;
    const UnitIdMap units = loadEntries(second.s, first, &knights);
    // One knight was reported while Euni was read.
    EXPECT_EQ(knights.size(), 1u);
    const Entries again = saveEntries(second.s);
    Sample third;
    loadEntries(third.s, again);
    const Entries thrice = saveEntries(third.s);
    for (uint32_t tag : sessionTags)
        EXPECT_EQ(again.at(tag), thrice.at(tag)) << std::hex << tag;
    // The store's records add up again.
    const RecordHandle store = translateUnitId(units, storeId);
    ASSERT_NE(store, 0u);
    EXPECT_EQ(second.s.getResourceAmount(store, second.props(11)), 300);
    ASSERT_EQ(first.at(Mine).size(), 2u + 12);
    EXPECT_EQ(second.s.mineCavernAmounts.size(), 1u);
    EXPECT_EQ(again.at(Mine), first.at(Mine));
    // Only sizes are compared with the first save, while Mine is compared in full.
    EXPECT_EQ(again.at(Euni).size(), first.at(Euni).size());
    EXPECT_EQ(again.at(Efam).size(), first.at(Efam).size());
    EXPECT_EQ(again.at(Work).size(), first.at(Work).size());
    EXPECT_EQ(again.at(Eres).size(), first.at(Eres).size());
}

// Every entry cut at each length, and entries with impossible counts and ids:
// the readers take what is whole and stop.
TEST_F(GameEntries, damaged_entries_load_without_harm)
{
    buildScene();
    const Entries good = saveEntries(scene.s);
    const auto started = std::chrono::steady_clock::now();
    for (uint32_t tag : sessionTags) {
        // One game takes every cut of an entry: the readers only add to it.
        Sample fresh;
        const std::vector<uint8_t>& bytes = good.at(tag);
        // The step is a twentieth of the entry, and at least 1 byte, so each entry gets about 20
        // cuts.
        for (size_t cut = 0; cut < bytes.size(); cut += std::max<size_t>(1, bytes.size() / 20)) {
            Entries damaged;
            damaged[tag] = std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut));
            // Whole units go with every other entry, so the ids in the cut entries can still
            // resolve.
            if (tag != Euni)
                damaged[Euni] = good.at(Euni);
            loadEntries(fresh.s, damaged);
        }
    }
    // Huge counts with few bytes behind them, ids not in the units map, and type 9999.
    const std::vector<std::vector<uint8_t>> euniCases = {
        ByteWriter().u32(0xFFFFFFFF).bytes,
        ByteWriter().u32(0xFFFFFFFF).u8(1).u8(1).u32(0x40000001).u16(45).u8(200).bytes,
        ByteWriter().u32(3).u8(1).u8(1).u32(0).u16(45).u8(0).u8(2).u8(2).u32(0x40000002).u16(9999).u8(0).bytes,
        ByteWriter().u32(4).u8(5).u8(5).u32(0x40000003).u16(45).u8(2).u32(0x40000004).u16(9999).u32(0).u16(45).bytes,
    };
    for (const auto& euni : euniCases) {
        Sample fresh;
        Entries damaged;
        damaged[Euni] = euni;
        // Every other entry is damaged in the same load as each Euni case.
        damaged[Efam] = ByteWriter().u32(0xFFFFFFFF).u32(0x40000003).u8(255).u32(0x40000003).bytes;
        damaged[Esto] = ByteWriter().u32(0xFFFFFFFF).u32(0x40000003).u16(9999).u8(5).u32(0x40000003).u16(11).bytes;
        damaged[Work] = ByteWriter().u32(0x40000003).u8(255).u32(0x40000003).bytes;
        damaged[Dipl] = ByteWriter().u8(255).u8(4).u8(5).u8(3).u8(13).u8(14).u8(3).u8(4).bytes;
        damaged[Mine] = ByteWriter().u16(2).u32(0xFFFFFFFF).u32(7).u32(5).u32(255).u32(255).u32(3).u32(1).bytes;
        damaged[Eres] = ByteWriter().u8(255).u8(255).u16(36).u8(1).u8(1).u16(0xFFFF).u8(2).bytes;
        loadEntries(fresh.s, damaged);
    }
    // The whole test must finish within 60 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

TEST_F(GameEntries, euni_sub_units_use_up_the_count_and_old_mine_versions_set_amounts)
{
    buildScene();
    Sample fresh;
    // A count equal to the top-level units ends early: sub-units use it up.
    Entries cut;
    // The first record has two sub-units, 45 and 46, after its type 61; they use up the count of
    // 2, so the record with 0x50000004 is never read.
    cut[Euni] = ByteWriter()
                    .u32(2)
                    .u8(10).u8(10).u32(0x50000001).u16(61).u8(2)
                    .u32(0x50000002).u16(45).u32(0x50000003).u16(46)
                    .u8(12).u8(10).u32(0x50000004).u16(45).u8(0)
                    .bytes;
    const UnitIdMap units = loadEntries(fresh.s, cut);
    EXPECT_NE(translateUnitId(units, 0x50000002), 0u);
    EXPECT_EQ(translateUnitId(units, 0x50000004), 0u);

    struct MineCase {
        std::vector<uint8_t> bytes;
        int32_t amount;
    };
    // The leading u16 chooses the layout: 0 names the cavern by object id and 1 by its cell 30,30,
    // and both set the amount; a count of 0, version 3 and a cut amount all leave 40.
    const MineCase cases[] = {
        { ByteWriter().u16(0).u16(1).u32(cavernId).u32(17).bytes, 17 },
        { ByteWriter().u16(1).u16(1).u32(30).u32(30).u32(18).bytes, 18 },
        { ByteWriter().u16(0).u16(0).u32(cavernId).u32(17).bytes, 40 },
        { ByteWriter().u16(3).u32(30).u32(30).u32(19).bytes, 40 },
        { ByteWriter().u16(2).u32(30).u32(30).u16(19).bytes, 40 }, // amount cut off
    };
    for (const MineCase& c : cases) {
        // Each case starts again from 40, so an unchanged amount reads as 40.
        scene.s.setMineCavernResAmount(cavernId, 40);
        MemoryEntry* entry = new MemoryEntry(c.bytes);
        EntryReader in(entry);
        readMineEntry(scene.s, in);
        entry->release();
        EXPECT_EQ(scene.s.getMineCavernResAmount(cavernId), c.amount);
    }
}

} // namespace

namespace {

TEST_F(GameEntries, goal_texts_name_the_ids_of_the_re_created_units)
{
    buildScene();
    GameSession& s = scene.s;
    const RecordHandle own = scene.unit(4, 45, { 70, 70 });
    const RecordHandle high = scene.unit(12, 45, { 72, 70 });
    ASSERT_NE(own, 0u);
    const std::string ownId = std::to_string(int32_t(s.getUnitsObjectId(own)));
    // 17 maps to a unit, 99999 maps to handle 0 and 0xC0000001 maps to the same unit as 17.
    const UnitIdMap units = { { 17, own }, { 99999, 0 }, { 0xC0000001u, own } };
    struct Case {
        std::string text;
        std::string expected;
    };
    // A space after the bracket is still read, an unmapped 18 stays, a 0 handle gives 0, and an
    // unclosed bracket or an empty text stays as it was.
    const Case cases[] = {
        { "unit-alive([17])", "unit-alive([" + ownId + "])" },
        { "a([ 17]) b([18])", "a([" + ownId + "]) b([18])" },
        { "[99999]x[17]", "[0]x[" + ownId + "]" },
        { "[-1073741823]", "[" + ownId + "]" }, // 0xC0000001 read as a negative number
        { "[3221225473]", "[" + ownId + "]" },
        { "open [17 without end", "open [17 without end" },
        { "", "" },
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        s.remapObjectIds(text, units);
        EXPECT_EQ(text, c.expected) << c.text;
    }
    // Runs only when a unit for owner 12 could be made.
    if (high) {
        std::string text = "[5]";
        s.remapObjectIds(text, { { 5, high } });
        EXPECT_EQ(text.find("[-"), 0u) << "owner 12 gives a negative id: " << text;
    }
}

} // namespace
