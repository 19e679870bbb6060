// The built game data: the staged files the archive is packed from, the packed
// zk3.ca, and the game database built from it through the mount list.
#include "DataFiles.h"

#include "functional/fs/FSCoolArchive.h"
#include "functional/fs/FSFolderArchive.h"
#include "functional/fs/FSRootSystem.h"
#include "game/db/DataBase.h"
#include "game/makedb/MakeDefaultDB.h"
#include "zk3archive/Archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <vector>

using namespace datatest;

namespace {

// Every name the game session binds.
const char* const sessionTables[] = {
    "GameData", "UnitProperties", "Tribes", "Parties", "CanConstruct", "Requirements", "Activities",
    "GuildActivities", "GuildTemplates", "Requests", "DedicationMap", "Terrain", "DiplRel", "KnightTemplates",
    "KnightInfos", "Units", "Players", "Jobs", "Assignments", "Storages", "Orders", "OrderLots", "CanCarry",
    "Occupations", "WayPoints", "Families", "AnimalCreate", "Trades", "Events", "DailyEvents", "Food",
    "UnitTypes", "UnitsToBuild", "DeletedJobs", "LivingStates", "LivingStatesCon", "Supertypes", "LivingPlaces",
    "AudienceHistory", "LockedUnits", "TradeStates", "PriceDev", "PresetUnits"};
// The relation names are checked against the definition only through their first 15 characters
// (see below), and in full against the built database.
const char* const sessionRelations[] = {
    "Player2Unit", "Party2Tribe", "player2tribe", "Master2Unit", "Employer2Unit", "pl2diplRelWho",
    "pl2diplRelWhom", "Property2Unit", "Party2Property", "bullet2knight", "who2requirements",
    "what2requirements", "unit2storage", "harvester2storage", "player2storage", "unit2order",
    "property2orderlot", "property2storage", "unitType2property", "_employer2employee", "who2canConstruct",
    "what2canConstruct", "who2canCarry", "what2canCarry", "provide", "job2childJob", "unitOcc2Ass",
    "unitOcc2unit", "player2job", "order2orderlot", "player2order", "assignment2path", "activity2unitType",
    "guild2property", "gTemplate2gActivity", "activity2guildActivity", "target2assignment", "family2unit",
    "dwelling2family", "property2harvester", "unitType2unitToBuild", "player2unitToBuild", "worker2request",
    "manager2request", "dMap2request", "terrain2property", "player2dmap", "propertyWanted2trade",
    "propertyOffered2trade", "player2trade", "targetPlayer2trade", "tradeParent2trade", "trade2zeppelin",
    "party2event", "party2food", "unitType2food", "knightCandidat2player", "unit2knightInfo", "job2assignment",
    "unit2assignment", "jobs2delete", "_unit2livingStatus", "_livingStatus2unit", "superType2type",
    "type2superType", "where2livingplace", "who2livingplace", "guildActivity2unit", "unit2audienceHistory",
    "event2dailyEvent", "unit2dailyEvent", "player2dailyEvent", "player2lockedUnits", "player2tradeState",
    "tPlayer2tradeState", "unit2presetUnit", "player2presetUnit", "presetUnit2request",
    // read by the database build under this spelling
    "player2dMap"};
// Like the relations, these index names are matched against the definition file after cutting them
// to 15 characters.
const char* const sessionIndexes[] = {"LivState.id", "Props.Type", "Props.TypeId", "Types.Name", "Types.Type",
                                      "Jobs.NextCall", "Requests.Priority", "Trades.Index", "Events.Id"};

// Fields the program reads by position rather than by name.
struct FixedField {
    const char* table;
    const char* field;
    // These are the byte offset within the record, the type code and the byte size. They are
    // compared as-is with the three words the definition stores for the field.
    uint32_t offset, type, size;
};
// The DefaultDatabase helpers below read records at these same positions: the type number at 16
// and TextId at 18 of UnitTypes; the name at 24, TypeId at 42, TextId at 46, ForbiddenMask at 50,
// PartyType at byte 66 and UnitClass at byte 67 of UnitProperties.
const FixedField fixedFields[] = {
    {"UnitTypes", "Name", 0, 5, 16},           {"UnitTypes", "Type", 16, 3, 2},
    {"UnitTypes", "TextId", 18, 3, 2},         {"UnitProperties", "GfxName", 0, 0, 8},
    {"UnitProperties", "TradeValue", 16, 10, 8}, {"UnitProperties", "Type", 24, 5, 16},
    {"UnitProperties", "TypeId", 42, 3, 2},    {"UnitProperties", "TextId", 46, 3, 2},
    {"UnitProperties", "ForbiddenMask", 50, 3, 2}, {"UnitProperties", "StoreCapacity", 56, 3, 2},
    {"UnitProperties", "PartyType", 66, 2, 1}, {"UnitProperties", "UnitClass", 67, 2, 1},
    {"UnitProperties", "Range", 68, 2, 1},     {"UnitProperties", "NameKind", 71, 2, 1},
    {"Parties", "PartyType", 2, 3, 2},         {"Tribes", "TribeId", 2, 3, 2},
    {"Tribes", "PartyType", 4, 3, 2},          {"LivingStates", "Id", 0, 4, 4},
    {"Terrain", "Name", 0, 5, 64},             {"Terrain", "TerrainKind", 64, 4, 4},
    {"Events", "Id", 0, 2, 1},                 {"Players", "PlayerId", 54, 2, 1},
    {"Units", "ObjectId", 24, 4, 4},           {"PriceDev", "PriceDevelopment", 0, 1, 96},
    {"PriceDev", "PriceFactor", 96, 1, 96},
};

struct DefinitionFile {
    // tableIds holds the number given to each table chunk in file order; only their count and
    // names are checked. recordSizes holds the byte size each table chunk declares.
    std::map<std::string, uint32_t> tableIds, recordSizes;
    // Maps table name, then field name, to the field's {offset, type, size} words.
    std::map<std::string, std::map<std::string, std::vector<uint32_t>>> fields; // offset, type, size
    std::set<std::string> relations, indexes;
    std::string database;
};

// Walks the chunk stream. Each chunk has an 8-byte header whose first word is the tag; the second
// word is skipped. A database chunk holds a 16-byte name. A table chunk holds a name, a field
// count, an index count and a record size (28 bytes), then 28-byte field entries and 32-byte index
// entries. For example, a table with 2 fields and 1 index spans 8 + 28 + 56 + 32 = 124 bytes.
DefinitionFile parseDefinition(const std::string& b)
{
    DefinitionFile d;
    size_t at = 0;
    // Table numbers are handed out as 4, 5, 6 and so on, in the order the table chunks appear.
    uint32_t nextTable = 4;
    // The walk stops once fewer than 8 bytes are left. Trailing bytes are then reported by the
    // check after the loop.
    while (at + 8 <= b.size()) {
        uint32_t tag = u32At(b, at);
        at += 8;
        if (tag == 0xDABA0001) {
            d.database = textAt(b, at, 16);
            at += 16;
        } else if (tag == 0xDABA0002) {
            std::string name = textAt(b, at, 16);
            uint32_t nf = u32At(b, at + 16), ni = u32At(b, at + 20);
            // A repeated table name overwrites its entry, so tableIds would end up smaller than
            // the number of table chunks.
            d.tableIds[name] = nextTable++;
            d.recordSizes[name] = u32At(b, at + 24);
            at += 28;
            // Each field entry is a 16-byte name followed by its offset, type and size words.
            for (uint32_t i = 0; i < nf; ++i, at += 28)
                d.fields[name][textAt(b, at, 16)] = {u32At(b, at + 16), u32At(b, at + 20), u32At(b, at + 24)};
            // Only the first 16 bytes of each 32-byte index entry, its name, are kept.
            for (uint32_t i = 0; i < ni; ++i, at += 32)
                d.indexes.insert(textAt(b, at, 16));
        } else if (tag == 0xDABA0003) {
            d.relations.insert(textAt(b, at, 16));
            // A relation chunk is 28 bytes after the header; only its leading 16-byte name is
            // read.
            at += 28;
        } else {
            // An unknown tag stops the walk, because the size of its chunk is not known.
            ADD_FAILURE() << "unknown chunk tag " << tag;
            break;
        }
    }
    // If the walk ends anywhere but exactly at the end of the data, the file ended inside a chunk
    // or was cut off.
    EXPECT_EQ(at, b.size()) << "the definition ends inside a chunk";
    return d;
}

TEST(GameData, definition_declares_every_name_the_session_binds_at_fixed_offsets)
{
    DefinitionFile d = parseDefinition(readFile(stageDir() / "daba" / "zk3MainDatabase"));
    EXPECT_EQ(d.database, "zk3MainDatabase");
    // Requiring equal counts, with every session table present, rules out tables the session never
    // binds.
    EXPECT_EQ(d.tableIds.size(), std::size(sessionTables));
    for (const char* t : sessionTables)
        EXPECT_TRUE(d.tableIds.count(t)) << "table " << t;
    for (const char* r : sessionRelations)
        EXPECT_TRUE(d.relations.count(std::string(r).substr(0, 15))) << "relation " << r;
    for (const char* i : sessionIndexes)
        EXPECT_TRUE(d.indexes.count(std::string(i).substr(0, 15))) << "index " << i;
    for (const FixedField& f : fixedFields) {
        SCOPED_TRACE(std::string(f.table) + "." + f.field);
        const std::string stored = std::string(f.field).substr(0, 15); // names are kept to 15 characters
        // operator[] creates an empty field map for an unknown table, so a missing table fails
        // here instead of throwing.
        ASSERT_TRUE(d.fields[f.table].count(stored));
        EXPECT_EQ(d.fields[f.table][stored], (std::vector<uint32_t>{f.offset, f.type, f.size}));
    }
    // The checks on the built database read 24 floats at offset 4 * (t - 11) and 24 more from
    // offset 96, so the record needs at least 96 + 96 = 192 bytes.
    EXPECT_GE(d.recordSizes["PriceDev"], 96u + 24u * 4u);
    // This requires at least 1214 + 2200 = 3414 bytes for a Players record.
    EXPECT_GE(d.recordSizes["Players"], 1214u + 2u * 1100u);
}

// Text resources as the build staged them (the same bytes the archive packs).
TEST(GameData, staged_text_resources_have_crlf_line_ends)
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(stageDir() / "text")) {
        SCOPED_TRACE(entry.path().filename().string());
        std::string text = readFile(entry.path());
        EXPECT_FALSE(text.empty());
        EXPECT_TRUE(hasOnlyCrLf(text));
        // Besides its line ends, each file must end with a CR LF, so its last line is terminated.
        EXPECT_TRUE(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n");
        ++count;
    }
    // At least 29 text resources must be staged. The same floor is applied to the archive's text
    // entries below.
    EXPECT_GE(count, 29u);
}

// Finds a text in the staged string table files. Bits 4 to 15 of the id pick the file, named as 8
// hex digits; the low 4 bits pick one of 16 slots. A file starts with 64 bytes of 16 end offsets,
// counted from byte 64. Slot i spans from end[i-1] (or 0) to end[i]. For example, 41187 = 0xA0E3
// reads file "00000a0e", slot 3, bytes 64 + end[2] up to 64 + end[3].
std::string stabText(uint32_t id)
{
    char name[16];
    std::snprintf(name, sizeof name, "%08x", (id & 0xFFFF) >> 4);
    std::string e = readFile(stageDir() / "stab" / name);
    // A file too short to hold the 64-byte offset header counts as having no text.
    if (e.size() < 64)
        return {};
    uint32_t i = id & 0xF;
    uint32_t start = i == 0 ? 0 : u32At(e, 4 * (i - 1)), end = u32At(e, 4 * i);
    // Offsets that run backwards or past the file end also give an empty text, instead of a read
    // out of range.
    if (end < start || 64 + end > e.size())
        return {};
    return e.substr(64 + start, end - start);
}

TEST(GameData, string_tables_hold_the_texts_the_program_shows)
{
    for (uint32_t id : {41187u, 41050u, 41006u, 47030u, 47054u, 47055u, 5400u}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(stabText(id).empty());
    }
    // The slot's bytes must equal the caption exactly, with nothing around it.
    EXPECT_EQ(stabText(41187), "ZK3 World and Mission Editor");
}

TEST(GameData, height_stamps_are_numbered_from_one_without_gaps_and_hold_65536_bytes)
{
    // Counts the staged files whose names begin with "bump_".
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(stageDir() / "none"))
        if (entry.path().filename().string().rfind("bump_", 0) == 0)
            ++count;
    ASSERT_GE(count, 1);
    // The names bump_01 up to the counted number are then read. A gap in the numbering means one
    // of these names is absent, while the count still reaches past it.
    for (int n = 1; n <= count; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "bump_%02d.tga.raw", n);
        SCOPED_TRACE(name);
        std::string stamp = readFile(stageDir() / "none" / name);
        // 65536 bytes make 16384 four-byte words, each read as one pixel.
        ASSERT_EQ(stamp.size(), 65536u);
        uint32_t maxWeight = 0;
        for (size_t p = 0; p < stamp.size(); p += 4) {
            uint32_t px = u32At(stamp, p);
            // The top byte of each word, as u32At reads it, is treated as the pixel's weight.
            maxWeight = std::max(maxWeight, px >> 24);
            if ((px >> 24) == 0) {
                // A pixel of weight 0 must be all zero; colour without weight is refused.
                EXPECT_EQ(px, 0u) << "colour without weight at pixel " << p / 4;
            }
        }
        // At least one pixel must weigh more than 128.
        EXPECT_GT(maxWeight, 128u);
        EXPECT_EQ(u32At(stamp, 0), 0u) << "a stamp must fade out at its corners";
    }
}

TEST(GameData, cursor_animations_zero_to_eight_name_existing_frames)
{
    // Layout as read here: the program count n is at byte 4, the start word of program i is at 8 +
    // 4i, the code length m is at 20 + 16n, and m code words start at 24 + 16n. With n = 9, m sits
    // at 164 and the code at 168.
    std::string a = readFile(stageDir() / "anim" / "rscursor");
    ASSERT_GE(a.size(), 8u);
    uint32_t n = u32At(a, 4);
    ASSERT_EQ(n, 9u);
    ASSERT_GE(a.size(), 24u + 16u * n);
    uint32_t m = u32At(a, 20 + 16 * n);
    // The file must end exactly after the m code words, so for n = 9 its size is 168 + 4m.
    ASSERT_EQ(a.size(), 24u + 16u * n + 4u * m);
    for (uint32_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        // Follow the program until it halts or comes back to a word it ran.
        uint32_t pos = u32At(a, 8 + 4 * i);
        std::set<uint32_t> seen;
        bool framed = false;
        // The walk ends when pos runs past the code, or when a word is reached a second time. The
        // seen set makes looping programs terminate.
        while (pos < m && seen.insert(pos).second) {
            uint32_t w = u32At(a, 24 + 16 * n + 4 * pos);
            // The low byte is the opcode. 'H' halts, 'F' shows the frame numbered by the upper 24
            // bits, and 'C' jumps by the signed top byte.
            char op = char(w & 0xFF);
            ++pos;
            if (op == 'H')
                break;
            if (op == 'F') {
                uint32_t frame = w >> 8;
                ASSERT_GT(frame, 0u);
                char name[32];
                // Frame numbers start at 1, and frame 1 names image "rscursor0000", one of the
                // entries the archive must hold.
                std::snprintf(name, sizeof name, "rscursor%04x", frame - 1);
                std::string img = readFile(stageDir() / "imag" / name);
                ASSERT_GE(img.size(), 20u) << name;
                // The image is a 20-byte header plus 2 bytes for each unit of the product of its
                // first two 16-bit values. The first value may be at most 64.
                EXPECT_EQ(img.size(), 20u + 2u * u16At(img, 0) * u16At(img, 2)) << name;
                EXPECT_LE(u16At(img, 0), 64) << name;
                framed = true;
            } else if (op == 'C') {
                int8_t back = int8_t(w >> 24);
                // The jump is counted from the word after the 'C', since pos was already advanced.
                // A 'C' at word 5 with a top byte of -3 continues at word 3.
                pos = uint32_t(int32_t(pos) + back);
            }
        }
        // Each of the nine programs must show at least one frame.
        EXPECT_TRUE(framed);
        // Running off the end without 'H' leaves pos at m, which is accepted. Only a jump past the
        // code leaves pos above m.
        EXPECT_LT(pos, m + 1);
    }
}

TEST(GameData, terrain_types_cover_every_class_in_order_with_tile_pictures)
{
    // The terrain file is a sequence of chunks, each led by a word. A leading 0 starts a 68-byte
    // class record whose first word is the class. Any other leading word starts a 12-byte variant
    // record: a value, a class word and a word that is not read.
    std::string t = readFile(stageDir() / "terr" / "zk3.mti");
    std::vector<uint32_t> classes, variants;
    size_t at = 0;
    while (at + 4 <= t.size()) {
        uint32_t chunk = u32At(t, at);
        at += 4;
        if (chunk == 0) {
            ASSERT_LE(at + 68, t.size());
            classes.push_back(u32At(t, at));
            variants.push_back(0);
            at += 68;
        } else {
            // A variant before any class record has no class to belong to.
            ASSERT_FALSE(classes.empty());
            ASSERT_LE(at + 12, t.size());
            uint32_t value = u32At(t, at), classWord = u32At(t, at + 4);
            at += 12;
            // Only variants whose class word has its low 5 bits clear need a tile picture.
            if ((classWord & 31) == 0) {
                char name[8];
                // The picture name is the 1-based position of the current class record, as one hex
                // digit, then the value's low byte as two hex digits. The second class record with
                // value 0x1a names "2.1a".
                std::snprintf(name, sizeof name, "%x.%02x", unsigned(classes.size() & 15), unsigned(value & 0xFF));
                std::string img = readFile(stageDir() / "imag" / name);
                ASSERT_GE(img.size(), 20u) << name;
                EXPECT_EQ(img.size(), 20u + 2u * u16At(img, 0) * u16At(img, 2)) << name;
                ++variants.back();
            }
        }
    }
    EXPECT_EQ(at, t.size());
    // At most 16 class records are allowed, so the masked positions 1 to 16 give the digits 1 to f
    // and then 0, and never clash.
    ASSERT_LE(classes.size(), 16u);
    std::set<uint32_t> present(classes.begin(), classes.end());
    // All four classes 0 to 3 must be present and no other. Repeats are allowed, because is_sorted
    // accepts equal neighbours.
    EXPECT_EQ(present, (std::set<uint32_t>{0, 1, 2, 3}));
    EXPECT_TRUE(std::is_sorted(classes.begin(), classes.end())) << "the map generator needs classes in rising order";
    // Each class record must have at least one variant with a picture.
    for (uint32_t v : variants)
        EXPECT_GE(v, 1u);

    std::string f = readFile(stageDir() / "feat" / "zk3.fti");
    ASSERT_GE(f.size(), 8u);
    // The feature file's first two words must hold these exact values.
    EXPECT_EQ(u32At(f, 0), 0u);
    EXPECT_EQ(u32At(f, 4), 0x2010u);
}

TEST(GameData, default_font_has_its_glyphs_inside_its_pages)
{
    // Layout as read here: "FIF", the glyph count as a 32-bit value at byte 3, the page count as
    // one byte at 7, then one 21-byte record per glyph.
    std::string fif = readFile(stageDir() / "none" / "arial9.fif");
    ASSERT_GE(fif.size(), 8u);
    EXPECT_EQ(fif.substr(0, 3), "FIF");
    uint32_t n = u32At(fif, 3);
    uint32_t pages = uint8_t(fif[7]);
    ASSERT_EQ(fif.size(), 8u + 21u * n);
    ASSERT_GE(pages, 1u);
    for (uint32_t p = 0; p < pages; ++p)
        EXPECT_EQ(std::filesystem::file_size(stageDir() / "none" / ("arial9_" + std::to_string(p) + ".tga.raw")), 131072u);
    std::set<uint32_t> codes;
    for (uint32_t i = 0; i < n; ++i) {
        // A glyph record holds the code (4 bytes), the page (1 byte), then left, top, right and
        // bottom as signed 32-bit values.
        size_t r = 8 + 21 * size_t(i);
        uint32_t code = u32At(fif, r);
        int32_t left = int32_t(u32At(fif, r + 5)), top = int32_t(u32At(fif, r + 9));
        int32_t right = int32_t(u32At(fif, r + 13)), bottom = int32_t(u32At(fif, r + 17));
        SCOPED_TRACE(code);
        EXPECT_LT(uint8_t(fif[r + 4]), pages);
        // Rectangles must lie within 0 to 256 on both axes and must not be empty.
        EXPECT_TRUE(left >= 0 && top >= 0 && right <= 256 && bottom <= 256 && left < right && top < bottom);
        codes.insert(code);
    }
    for (uint32_t c = 'A'; c <= 'Z'; ++c)
        EXPECT_TRUE(codes.count(c));
    EXPECT_TRUE(codes.count(' ') && codes.count(0xE4)); // blank and a-umlaut
}

// Entries of the packed archive, read through the archive library.
class PackedArchive : public ::testing::Test {
protected:
    // If an ASSERT fails here, gtest skips the test body but still runs TearDown, so TearDown must
    // cope with null pointers.
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(archivePath())) << archivePath() << " was not built (is archive-tool part of the build?)";
        ASSERT_TRUE(getArchiveSystem(&system));
        ASSERT_TRUE(system->openArchive(archivePath().c_str(), &archive));
    }
    void TearDown() override
    {
        if (archive)
            archive->release();
        if (system)
            system->release();
    }
    // Reads the whole entry in 4096-byte chunks until a read fails or returns nothing. A missing
    // entry gives an empty string, just as an empty entry would.
    std::string entry(uint32_t tag, const char* name)
    {
        ArchiveEntry* e = nullptr;
        if (!archive->openEntry(tag, name, &e))
            return {};
        std::string bytes;
        char buffer[4096];
        uint32_t got = 0;
        while (e->read(sizeof buffer, buffer, &got) && got > 0)
            bytes.append(buffer, got);
        e->release();
        return bytes;
    }
    // Both handles are released in TearDown, the archive before the system.
    ArchiveSystem* system = nullptr;
    Archive* archive = nullptr;
};

TEST_F(PackedArchive, holds_every_staged_file_as_an_entry_of_its_tag)
{
    size_t staged = 0;
    // Each top-level folder of the stage is a four-character tag. Every file in it must come back
    // from the archive with the same bytes under that tag and name.
    for (const auto& dir : std::filesystem::directory_iterator(stageDir())) {
        std::string tag = dir.path().filename().string();
        ASSERT_EQ(tag.size(), 4u);
        for (const auto& file : std::filesystem::directory_iterator(dir.path())) {
            std::string name = file.path().filename().string();
            SCOPED_TRACE(tag + "/" + name);
            EXPECT_EQ(entry(makeArchiveTag(tag[0], tag[1], tag[2], tag[3]), name.c_str()), readFile(file.path()));
            ++staged;
        }
    }
    EXPECT_GT(staged, 60u);
    // Each of these entries must be present and non-empty, since other checks read them. For
    // example, stab "00000a0e" holds text 41187.
    for (auto [tag, name] : std::vector<std::pair<const char*, const char*>>{
             {"daba", "zk3MainDatabase"}, {"anim", "rscursor"}, {"terr", "zk3.mti"}, {"feat", "zk3.fti"},
             {"none", "arial9.fif"}, {"none", "arial9_0.tga.raw"}, {"none", "bump_01.tga.raw"},
             {"imag", "rscursor0000"}, {"stab", "00000a0e"}, {"text", "unitproperties.db"}}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(entry(makeArchiveTag(tag[0], tag[1], tag[2], tag[3]), name).empty());
    }
}

TEST_F(PackedArchive, no_text_entry_has_lf_only_line_ends)
{
    ArchiveIterator* it = nullptr;
    // Every entry is visited through the iterator; only those tagged "text" are read.
    ASSERT_TRUE(archive->createIterator(&it));
    size_t texts = 0;
    for (; !it->atEnd(); it->next()) {
        uint32_t tag = 0;
        char name[32] = {};
        ASSERT_TRUE(it->getTag(&tag) && it->getName(name));
        if (tag != makeArchiveTag('t', 'e', 'x', 't'))
            continue;
        SCOPED_TRACE(name);
        EXPECT_TRUE(hasOnlyCrLf(entry(tag, name)));
        ++texts;
    }
    it->release();
    // At least as many text entries as staged text files (29) must be packed.
    EXPECT_GE(texts, 29u);
}

// The game database built through the mount list, as the editor builds it.
class DefaultDatabase : public ::testing::Test {
protected:
    // The database goes first, then the global root system, which is set back to null so the next
    // test starts without mounts. Each test installs theRootSystem before it calls build.
    void TearDown() override
    {
        delete db;
        delete theRootSystem;
        theRootSystem = nullptr;
    }
    void build()
    {
        ASSERT_TRUE(makeDefaultDB(&db));
        ASSERT_NE(db, nullptr);
    }
    // Walks all records of a table by firstRecord and nextChild on relation 0, the way every
    // record walk in this file does.
    uint32_t count(uint32_t table)
    {
        uint32_t n = 0;
        for (RecordHandle r = db->firstRecord(table); r; r = db->nextChild(r, 0))
            ++n;
        return n;
    }
    // Builds a key shaped like a UnitTypes record: the type number at byte 16, the Type offset,
    // and zeros elsewhere. The number is copied in native byte order.
    RecordHandle unitType(uint16_t type)
    {
        uint8_t key[24] = {};
        std::memcpy(key + 16, &type, 2);
        return db->findByU16Key(db->getIndexId("Types.Type"), key);
    }
    // The name goes to byte 24, the Type offset of UnitProperties. strncpy copies at most 15
    // characters, and the zeroed buffer ends the name, so longer names are cut to 15.
    RecordHandle property(const char* type)
    {
        uint8_t key[72] = {};
        std::strncpy(reinterpret_cast<char*>(key + 24), type, 15);
        return db->findByStringKey(db->getIndexId("Props.Type"), key);
    }
    const uint8_t* data(RecordHandle r) { return static_cast<const uint8_t*>(db->getRecordData(r)); }
    uint16_t u16(RecordHandle r, size_t at)
    {
        uint16_t v;
        std::memcpy(&v, data(r) + at, 2);
        return v;
    }
    // The field is read as a zero-terminated string starting at the offset.
    std::string text(RecordHandle r, size_t at) { return reinterpret_cast<const char*>(data(r) + at); }
    // Opens the packed archive and mounts it as the only archive of a new root system. The system
    // handle is released once the archive is mounted; the archive itself is not released here.
    void buildFromArchive()
    {
        ASSERT_TRUE(std::filesystem::exists(archivePath())) << archivePath() << " was not built";
        ArchiveSystem* system = nullptr;
        ASSERT_TRUE(getArchiveSystem(&system));
        Archive* archive = nullptr;
        ASSERT_TRUE(system->openArchive(archivePath().c_str(), &archive));
        theRootSystem = new FSRootSystem();
        theRootSystem->mount(new FSCoolArchive(archive)); // takes the archive's reference
        system->release();
        build();
    }
    // Collects the records under parent through the named relation, keeping the database's order.
    std::vector<RecordHandle> children(RecordHandle parent, const char* relation)
    {
        std::vector<RecordHandle> out;
        uint32_t rel = db->getRelationId(relation);
        for (RecordHandle c : db->children(parent, rel))
            out.push_back(c);
        return out;
    }
    std::vector<RecordHandle> propertiesOf(RecordHandle type) { return children(type, "unitType2property"); }
    // Every supertype above the type, at any depth.
    std::set<uint16_t> supertypesAbove(RecordHandle type)
    {
        std::set<uint16_t> out;
        std::vector<RecordHandle> work{type};
        uint32_t superToType = db->getRelationId("superType2type");
        while (!work.empty() && out.size() < 10000) {
            RecordHandle t = work.back();
            work.pop_back();
            for (RecordHandle link : children(t, "type2superType")) {
                RecordHandle super = db->getParent(link, superToType);
                if (super && out.insert(u16(super, 16)).second)
                    work.push_back(super);
            }
        }
        return out;
    }
    void checkBuiltDatabase();

    DataBase* db = nullptr;
};

// Both build paths, from staged folders and from the packed archive, must pass these same checks.
// The first three loops require a nonzero id for every name the session binds.
void DefaultDatabase::checkBuiltDatabase()
{
    for (const char* t : sessionTables)
        EXPECT_NE(db->getTableId(t), 0u) << "table " << t;
    for (const char* r : sessionRelations)
        EXPECT_NE(db->getRelationId(r), 0u) << "relation " << r;
    for (const char* i : sessionIndexes)
        EXPECT_NE(db->getIndexId(i), 0u) << "index " << i;

    // Wall pieces, towers and gates by the numbers the wall code uses.
    std::vector<uint16_t> walls = {121, 176, 177};
    for (uint16_t t = 163; t <= 175; ++t)
        walls.push_back(t);
    for (uint16_t t : {180, 181, 182, 183, 184, 185, 186, 187, 200, 201, 202, 203})
        walls.push_back(t);
    for (uint16_t t = 212; t <= 227; ++t)
        walls.push_back(t);
    uint32_t typeToProps = db->getRelationId("unitType2property");
    uint32_t typeToSuper = db->getRelationId("type2superType");
    uint32_t superToType = db->getRelationId("superType2type");
    // Unlike supertypesAbove, this collects only the direct supertypes.
    auto supertypesOf = [&](RecordHandle type) {
        std::set<uint16_t> out;
        for (RecordHandle link : db->children(type, typeToSuper)) {
            RecordHandle s = db->getParent(link, superToType);
            if (s) {
                uint16_t number;
                std::memcpy(&number, data(s) + 16, 2);
                out.insert(number);
            }
        }
        return out;
    };
    for (uint16_t t : walls) {
        SCOPED_TRACE(t);
        RecordHandle type = unitType(t);
        ASSERT_NE(type, 0u);
        RecordHandle props = db->firstChild(type, typeToProps);
        ASSERT_NE(props, 0u) << "a wall piece needs a properties record";
        // Byte 67 is the UnitClass field.
        EXPECT_EQ(data(props)[67], 2) << "wall pieces are buildings";
        std::set<uint16_t> supers = supertypesOf(type);
        bool family1006 = supers.count(1006) > 0, family1007 = supers.count(1007) > 0;
        bool gate = supers.count(1032) > 0;
        // Each wall type must sit directly under exactly one of 1006, 1007 or 1032.
        EXPECT_EQ(int(family1006) + int(family1007) + int(gate), 1);
        // This says which wall pieces belong to 1007; every other non-gate piece belongs to 1006.
        // For example, 170 is expected under 1007 and 163 under 1006. Gates (1032) are exempt.
        bool expect1007 = t == 121 || (t >= 169 && t <= 174) || (t >= 184 && t <= 187) || (t >= 212 && t <= 219);
        if (!gate) {
            EXPECT_EQ(family1007, expect1007);
        }
    }
    // Each of these supertypes must have at least one member linked under it.
    for (uint16_t s : {1005, 1006, 1007, 1032, 1053}) {
        RecordHandle st = unitType(s);
        ASSERT_NE(st, 0u) << s;
        EXPECT_NE(db->firstChild(st, superToType), 0u) << "supertype " << s << " has members";
    }
    EXPECT_TRUE(supertypesOf(unitType(1006)).count(1005));
    EXPECT_TRUE(supertypesOf(unitType(1007)).count(1005));

    // The two properties records the road and wall rules look up by name.
    RecordHandle road = property("road"), rampart = property("Rampart2_6_Pi");
    ASSERT_NE(road, 0u);
    ASSERT_NE(rampart, 0u);
    uint16_t rampartType;
    std::memcpy(&rampartType, data(rampart) + 42, 2);
    EXPECT_EQ(rampartType, 171);

    // Goods: each with a trade price, its development value and a price factor of 1.0.
    std::map<std::string, float> developmentLines;
    {
        std::istringstream lines(readFile(stageDir() / "text" / "pricedev.db"));
        std::string good;
        float value;
        // Reads whitespace-separated tokens. A token starting with "//" drops the rest of its
        // line; otherwise a name is followed by a float. A value that fails to parse ends the
        // loop, and a repeated name keeps its last value.
        while (lines >> good) {
            if (good.rfind("//", 0) == 0)
                std::getline(lines, good);
            else if (lines >> value)
                developmentLines[good] = value;
        }
    }
    // pricedev.db must list 24 distinct goods.
    EXPECT_EQ(developmentLines.size(), 24u);
    RecordHandle priceDev = db->firstRecord(db->getTableId("PriceDev"));
    ASSERT_NE(priceDev, 0u);
    // All goods share one PriceDev record.
    EXPECT_EQ(count(db->getTableId("PriceDev")), 1u);
    for (uint16_t t = 11; t <= 34; ++t) {
        SCOPED_TRACE(t);
        RecordHandle type = unitType(t);
        ASSERT_NE(type, 0u);
        RecordHandle props = db->firstChild(type, typeToProps);
        ASSERT_NE(props, 0u);
        double price;
        // TradeValue is the double at byte 16.
        std::memcpy(&price, data(props) + 16, 8);
        EXPECT_GT(price, 0.0);
        float development, factor;
        // Good t's development value is at 4 * (t - 11) and its price factor at 96 + 4 * (t - 11).
        // For Bread (15) these are bytes 16 and 112.
        std::memcpy(&development, data(priceDev) + 4 * (t - 11), 4);
        std::memcpy(&factor, data(priceDev) + 96 + 4 * (t - 11), 4);
        const char* name = reinterpret_cast<const char*>(data(props) + 24);
        // The record name at byte 24 must be a key of pricedev.db. This ties the table order of
        // the goods to their names.
        ASSERT_TRUE(developmentLines.count(name)) << name << " has no line in pricedev.db";
        EXPECT_NEAR(development, developmentLines[name], 1e-6) << name;
        // The factor must be exactly 1.0, not merely close to it.
        EXPECT_EQ(factor, 1.0f);
    }

    // The three peoples, each with its tribe, its records, food and events; the robbers with tribe 501 only.
    uint32_t parties = db->getTableId("Parties");
    std::set<uint16_t> partyTypes;
    for (RecordHandle p = db->firstRecord(parties); p; p = db->nextChild(p, 0)) {
        uint16_t party;
        // PartyType is the 16-bit value at byte 2 of a Parties record. The tribe's TribeId is also
        // at byte 2 of its own record.
        std::memcpy(&party, data(p) + 2, 2);
        partyTypes.insert(party);
        SCOPED_TRACE(party);
        RecordHandle tribe = db->firstChild(p, db->getRelationId("Party2Tribe"));
        ASSERT_NE(tribe, 0u);
        uint16_t tribeId;
        std::memcpy(&tribeId, data(tribe) + 2, 2);
        // Party p must have tribe 100 * p, so 1 gives 100 and 3 gives 300; party 5 has tribe 501.
        EXPECT_EQ(tribeId, party == 5 ? 501 : 100 * party);
        EXPECT_NE(db->firstChild(p, db->getRelationId("Party2Property")), 0u);
        bool people = party != 5;
        // Food and event records must exist exactly for the peoples (parties 1 to 3) and be absent
        // for party 5.
        EXPECT_EQ(db->firstChild(p, db->getRelationId("party2food")) != 0, people);
        EXPECT_EQ(db->firstChild(p, db->getRelationId("party2event")) != 0, people);
        if (!people) {
            // Bytes 4 to 27 of the robbers' record are read as twelve 16-bit values, and each must
            // be zero.
            for (size_t at = 4; at < 28; at += 2)
                EXPECT_EQ(data(p)[at] | data(p)[at + 1], 0) << "the robbers have no name ranges";
        }
    }
    EXPECT_EQ(partyTypes, (std::set<uint16_t>{1, 2, 3, 5}));
    // These fix the row counts that the shown data must produce.
    EXPECT_EQ(count(db->getTableId("LivingStates")), 9u);
    EXPECT_GT(count(db->getTableId("Requirements")), 0u);
    EXPECT_EQ(count(db->getTableId("Food")) % 9, 0u);
    EXPECT_GT(count(db->getTableId("Events")), 0u);

    // Every properties record hangs under its unit type; every related row under both owners.
    uint32_t props = db->getTableId("UnitProperties");
    // No properties record may be left without its unit type.
    for (RecordHandle r = db->firstRecord(props); r; r = db->nextChild(r, 0))
        EXPECT_NE(db->getParent(r, typeToProps), 0u) << reinterpret_cast<const char*>(data(r) + 24);
    struct Related {
        const char* table;
        const char* first;
        const char* second;
    };
    // Each row of these tables joins two records, so it must have a parent on both relations.
    for (const Related& rel : {Related{"CanConstruct", "who2canConstruct", "what2canConstruct"},
                               Related{"CanCarry", "who2canCarry", "what2canCarry"},
                               Related{"LivingPlaces", "where2livingplace", "who2livingplace"},
                               Related{"GuildActivities", "gTemplate2gActivity", "activity2guildActivity"},
                               Related{"Supertypes", "superType2type", "type2superType"}}) {
        SCOPED_TRACE(rel.table);
        uint32_t table = db->getTableId(rel.table);
        EXPECT_GT(count(table), 0u);
        for (RecordHandle r = db->firstRecord(table); r; r = db->nextChild(r, 0)) {
            EXPECT_NE(db->getParent(r, db->getRelationId(rel.first)), 0u);
            EXPECT_NE(db->getParent(r, db->getRelationId(rel.second)), 0u);
        }
    }
    for (const char* linked : {"_employer2employee", "provide", "bullet2knight", "terrain2property",
                               "property2harvester", "guild2property", "activity2unitType"}) {
        uint32_t relation = db->getRelationId(linked);
        // The relation's description supplies its parent table. Every record of that table is then
        // walked, and its links through the relation are counted.
        const RELATION_DESC* desc = db->getRelationDesc(relation);
        ASSERT_NE(desc, nullptr) << linked;
        uint32_t links = 0;
        for (RecordHandle r = db->firstRecord(desc->parentTable); r; r = db->nextChild(r, 0))
            for ([[maybe_unused]] RecordHandle c : db->children(r, relation))
                ++links;
        // Each listed relation must have at least one link.
        EXPECT_GT(links, 0u) << linked;
    }
}

TEST_F(DefaultDatabase, builds_from_the_staged_files_with_every_record_and_link)
{
    theRootSystem = new FSRootSystem();
    // Only these four staged folders are mounted, so the build must find everything it reads among
    // them.
    for (const char* tag : {"text", "daba", "stab", "none"})
        theRootSystem->mount(new FSFolderArchive((stageDir() / tag).c_str()));
    build();
    checkBuiltDatabase();
}

TEST_F(DefaultDatabase, builds_from_the_packed_archive_through_the_mount_list)
{
    buildFromArchive();
    checkBuiltDatabase();
}

// The types the game's rules name by number.
enum class Parties { all, allTwice, peoples, peoplesTwice, robbers };

// supertypes must be reached at any depth through supertypesAbove; notSupertypes must not be
// reached at all.
struct FixedType {
    uint16_t type;
    const char* name;
    uint8_t unitClass;
    Parties parties;
    std::vector<uint16_t> supertypes, notSupertypes;
};

// For example, Stone (12) must be a good (class 3) with one party 0 record, must lie under 1015
// and 1045, and must not lie under 1014.
const FixedType fixedTypes[] = {
    {11, "Wood", 3, Parties::all, {}, {1014, 1015, 1045}},
    {12, "Stone", 3, Parties::all, {1015, 1045}, {1014}},
    {13, "Grain", 3, Parties::all, {1014}, {1015}},
    {14, "Flour", 3, Parties::all, {1014}, {1015}},
    {15, "Bread", 3, Parties::all, {1015}, {1045}},
    {16, "Meat", 3, Parties::all, {}, {1015}},
    {17, "Wool", 3, Parties::all, {}, {1015}},
    {18, "Cloth", 3, Parties::all, {1015}, {1045}},
    {19, "Tools", 3, Parties::all, {1015, 1045}, {}},
    {20, "IronOre", 3, Parties::all, {1015}, {1045}},
    {21, "Iron", 3, Parties::all, {1045}, {1015}},
    {22, "Gold", 3, Parties::all, {}, {1015, 1045}},
    {23, "Fish", 3, Parties::all, {}, {10}},
    {24, "Clay", 3, Parties::all, {1045}, {}},
    {25, "Pottery", 3, Parties::all, {}, {}},
    {26, "Beer", 3, Parties::all, {}, {}},
    {27, "Hops", 3, Parties::all, {}, {}},
    {28, "Water", 3, Parties::all, {}, {}},
    {29, "Salt", 3, Parties::all, {}, {}},
    {30, "Leather", 3, Parties::all, {}, {}},
    {31, "Weapons", 3, Parties::all, {}, {}},
    {32, "Coal", 3, Parties::all, {1045}, {}},
    {33, "Herbs", 3, Parties::all, {}, {}},
    {34, "Honey", 3, Parties::all, {}, {}},
    {36, "Oak", 6, Parties::all, {1035, 1053}, {10}},
    {37, "Stone1", 6, Parties::allTwice, {1053}, {1035}},
    {38, "WheatField", 6, Parties::all, {1035, 1053}, {}},
    {39, "Fish1", 6, Parties::all, {10, 1053}, {1035}},
    {40, "Sheep", 5, Parties::all, {1053}, {1035}},
    {41, "Buck", 5, Parties::all, {1053}, {}},
    {42, "Wolf", 5, Parties::all, {1053}, {}},
    {44, "King", 1, Parties::peoples, {}, {1027, 1010}},
    {45, "Settler", 1, Parties::peoples, {1027}, {50}},
    {46, "Woodcutter", 1, Parties::peoples, {50, 1027}, {}},
    {47, "Stonemason", 1, Parties::peoples, {50, 1027}, {}},
    {48, "Farmer", 1, Parties::peoples, {50, 1027}, {}},
    {49, "Baker", 1, Parties::peoples, {1027}, {50}},
    {55, "Fisher", 1, Parties::peoples, {1027}, {50}},
    {60, "Knight", 1, Parties::peoples, {1009, 1010}, {1027}},
    {61, "Ship", 1, Parties::peoples, {1064}, {1010}},
    {72, "Guard", 1, Parties::peoples, {1010}, {1009, 1027}},
    {73, "Spouse", 1, Parties::peoples, {1027}, {1021}},
    {74, "Son", 1, Parties::peoples, {1021, 1027}, {}},
    {75, "Daughter", 1, Parties::peoples, {1021, 1027}, {}},
    {76, "Archer", 1, Parties::peoples, {1010}, {1027}},
    {79, "Apprentice", 1, Parties::peoples, {1027}, {}},
    {82, "Palace", 2, Parties::peoples, {1002}, {1001}},
    {83, "PalaceII", 2, Parties::peoples, {}, {1002}},
    {84, "PalaceIII", 2, Parties::peoples, {}, {1002}},
    {85, "Hut", 2, Parties::peoples, {1001}, {1002}},
    {86, "House", 2, Parties::peoples, {1001}, {}},
    {94, "Storehouse", 2, Parties::peoples, {1002}, {}},
    {95, "WoodcutterHut", 2, Parties::peoples, {}, {1002}},
    {101, "Market", 2, Parties::peoples, {}, {}},
    {102, "Mill", 2, Parties::peoples, {}, {}},
    {103, "Quarry", 2, Parties::peoples, {}, {}},
    {104, "Farm", 2, Parties::peoples, {}, {}},
    {106, "IronMine", 2, Parties::peoplesTwice, {1040}, {}},
    {107, "GoldMine", 2, Parties::peoplesTwice, {1040}, {}},
    {108, "Bakery", 2, Parties::peoples, {}, {}},
    {113, "Monument", 2, Parties::peoples, {}, {}},
    {114, "MonumentIII", 2, Parties::peoples, {}, {}},
    {118, "Temple", 2, Parties::peoples, {}, {}},
    {120, "School", 2, Parties::peoples, {}, {}},
    {121, "RampartJunction", 2, Parties::all, {1007, 1005, 1060}, {1006, 1032}},
    {163, "Wall1_3", 2, Parties::all, {1006, 1005, 1060}, {1007}},
    {165, "Wall1_6", 2, Parties::peoples, {1006, 1005}, {1007}},
    {171, "Wall2_6", 2, Parties::peoples, {1007, 1005}, {1006}},
    {227, "Wall1_6_S4", 2, Parties::all, {1006}, {1007}},
    {176, "GatePalisade", 2, Parties::peoples, {1032, 1060}, {1005, 1006, 1007}},
    {177, "GateRampart", 2, Parties::peoples, {1032, 1060}, {1005, 1006, 1007}},
    {130, "Road", 9, Parties::all, {}, {}},
    {150, "Plough", 4, Parties::peoples, {}, {1025}},
    {151, "PotteryCraft", 4, Parties::peoples, {}, {1025}},
    {152, "Ironwork", 4, Parties::peoples, {}, {1025}},
    {153, "Goldsmith", 4, Parties::peoples, {}, {1025}},
    {155, "LevelTwo", 4, Parties::peoples, {1025}, {}},
    {156, "LevelThree", 4, Parties::peoples, {1025}, {}},
    {190, "IronVein", 7, Parties::all, {}, {1053}},
    {191, "IronVeinB", 7, Parties::all, {}, {1053}},
    {192, "GoldVein", 7, Parties::all, {}, {1053}},
    {193, "GoldVeinB", 7, Parties::all, {}, {1053}},
    {194, "RobberFort", 2, Parties::robbers, {}, {}},
    {237, "RobberCamp", 2, Parties::robbers, {}, {}},
};

// Supertypes: no properties of their own; members as the rules count them.
const std::pair<uint16_t, std::vector<uint16_t>> supertypeMembers[] = {
    {10, {39}},
    {50, {46, 47, 48}},
    {1001, {85, 86}},
    {1002, {82, 94}},
    {1005, {1006, 1007}},
    {1009, {60}},
    {1010, {60, 72, 76}},
    {1014, {13, 14}},
    {1015, {12, 15, 18, 19, 20}},
    {1021, {74, 75}},
    {1025, {155, 156}},
    {1027, {45, 46, 47, 48, 49, 55, 73, 74, 75, 79}},
    {1032, {176, 177}},
    {1035, {36, 38}},
    {1040, {106, 107}},
    {1045, {12, 19, 21, 24, 32}},
    {1053, {36, 37, 38, 39, 40, 41, 42}},
    {1060, {1005, 1032}},
    {1064, {61}},
};

// Checks each fixed type's name, the class on every properties record, how many records each party
// has (by byte 66), and its supertypes at any depth. Then checks each listed supertype's exact
// direct members.
TEST_F(DefaultDatabase, fixed_types_have_their_names_classes_parties_and_supertypes)
{
    buildFromArchive();
    for (const FixedType& f : fixedTypes) {
        SCOPED_TRACE(f.type);
        RecordHandle type = unitType(f.type);
        ASSERT_NE(type, 0u);
        EXPECT_EQ(text(type, 0), f.name);
        std::vector<RecordHandle> props = propertiesOf(type);
        ASSERT_FALSE(props.empty());
        std::map<uint8_t, int> perParty;
        for (RecordHandle r : props) {
            EXPECT_EQ(data(r)[67], f.unitClass) << text(r, 24);
            ++perParty[data(r)[66]];
        }
        std::map<uint8_t, int> expected;
        switch (f.parties) {
        // all means one record of party 0; allTwice, two of party 0; peoples, one each for parties
        // 1 to 3; peoplesTwice, two each; robbers, one of party 5.
        case Parties::all: expected = {{0, 1}}; break;
        case Parties::allTwice: expected = {{0, 2}}; break;
        case Parties::peoples: expected = {{1, 1}, {2, 1}, {3, 1}}; break;
        case Parties::peoplesTwice: expected = {{1, 2}, {2, 2}, {3, 2}}; break;
        case Parties::robbers: expected = {{5, 1}}; break;
        }
        EXPECT_EQ(perParty, expected);
        std::set<uint16_t> above = supertypesAbove(type);
        for (uint16_t s : f.supertypes)
            EXPECT_TRUE(above.count(s)) << "not of " << s;
        for (uint16_t s : f.notSupertypes)
            EXPECT_FALSE(above.count(s)) << "of " << s;
    }
    for (const auto& [super, members] : supertypeMembers) {
        SCOPED_TRACE(super);
        RecordHandle type = unitType(super);
        ASSERT_NE(type, 0u);
        // A supertype must have no properties records of its own.
        EXPECT_TRUE(propertiesOf(type).empty());
        std::set<uint16_t> found;
        for (RecordHandle link : children(type, "superType2type"))
            found.insert(u16(db->getParent(link, db->getRelationId("type2superType")), 16));
        EXPECT_EQ(found, std::set<uint16_t>(members.begin(), members.end()));
    }
}

// The building placer switches a mine between its two variants (bit 0 of
// byte 40) of the same party when the ground under it asks for the other.
TEST_F(DefaultDatabase, every_people_has_both_variants_of_each_mine)
{
    buildFromArchive();
    for (uint16_t mine : {106, 107}) {
        SCOPED_TRACE(mine);
        std::map<uint8_t, std::set<int>> variants;
        for (RecordHandle r : propertiesOf(unitType(mine)))
            EXPECT_TRUE(variants[data(r)[66]].insert(data(r)[40] & 1).second) << text(r, 24);
        // Only parties 1 to 3 may appear, each with both variants.
        EXPECT_EQ(variants, (std::map<uint8_t, std::set<int>>{{1, {0, 1}}, {2, {0, 1}}, {3, {0, 1}}}));
    }
}

// The map check keeps one building, natural object, animal or mine cavern a
// cell, and the placing test refuses cells whose marks a type forbids: each
// of them marks its cells and forbids what each of the others marks, but a
// mine the cavern it stands beside. Wall pieces and gates have rules of their own.
TEST_F(DefaultDatabase, each_object_that_needs_a_cell_of_its_own_marks_it_and_is_refused_on_the_others)
{
    // Kinds are collected from animals (class 5), natural objects (class 6), caverns (class 7) and
    // buildings (class 2), leaving out wall pieces, gates and 121. For each, the marks at byte 44
    // and the forbidden mask at byte 50 are kept. A mine is type 106 or 107.
    buildFromArchive();
    struct Kind {
        std::string name;
        uint16_t marks, forbidden;
        bool mine, cavern;
    };
    std::vector<Kind> kinds;
    const uint32_t typeToProps = db->getRelationId("unitType2property");
    const uint32_t props = db->getTableId("UnitProperties");
    for (RecordHandle r = db->firstRecord(props); r; r = db->nextChild(r, 0)) {
        const uint8_t unitClass = data(r)[67];
        const RecordHandle type = db->getParent(r, typeToProps);
        const std::set<uint16_t> above = supertypesAbove(type);
        const uint16_t number = u16(type, 16);
        const bool wallOrGate = above.count(1005) || above.count(1032) || number == 121;
        if (unitClass == 5 || unitClass == 6 || unitClass == 7 || (unitClass == 2 && !wallOrGate))
            kinds.push_back({text(r, 24), u16(r, 44), u16(r, 50), number == 106 || number == 107, unitClass == 7});
    }
    // More than 70 records must qualify.
    ASSERT_GT(kinds.size(), 70u);
    for (const Kind& standing : kinds) {
        // Only the low byte of the marks has to name a cell mark.
        EXPECT_NE(standing.marks & 0xFF, 0) << standing.name << " marks no cell";
        for (const Kind& placed : kinds)
            if (!(placed.mine && standing.cavern)) {
                EXPECT_NE(placed.forbidden & standing.marks, 0) << placed.name << " over " << standing.name;
            }
    }
}

// A resource brush picks the variants of a type that suit the ground under it.
TEST_F(DefaultDatabase, a_resource_has_variants_for_two_kinds_of_ground)
{
    // Each Stone1 (37) record must be a natural object (class 6) with a parent terrain. The
    // TerrainKind at byte 64 of that terrain must be 1 on one record and 2 on the other.
    buildFromArchive();
    const RecordHandle stone = unitType(37);
    ASSERT_NE(stone, 0u);
    EXPECT_TRUE(supertypesAbove(stone).count(1053));
    std::set<int32_t> kinds;
    for (RecordHandle r : propertiesOf(stone)) {
        EXPECT_EQ(data(r)[67], 6) << text(r, 24);
        const RecordHandle terrain = db->getParent(r, db->getRelationId("terrain2property"));
        ASSERT_NE(terrain, 0u) << text(r, 24);
        int32_t kind = 0;
        std::memcpy(&kind, data(terrain) + 64, 4);
        kinds.insert(kind);
    }
    EXPECT_EQ(kinds, (std::set<int32_t>{1, 2})) << "desert and grass";
}

// Links the rules follow, by type number: a relation straight between two
// records, or through the rows of a related table (first relation from the
// parent to the rows, second from the other side). Party 0 means the type's
// own record or its only properties record; 1 to 3 that party's record.
struct FixedLink {
    // This is the relation from the parent record to the rows, or straight to the children when
    // fromOther is null.
    const char* toRows;
    const char* fromOther; // null: a direct relation
    bool properties;       // the ends are properties records, not unit types
    // parent and children are unit type numbers. children is compared as a multiset, so
    // bullet2knight from 31 to {72, 72, 72} means three links, one to each party's Guard record.
    uint16_t parent;
    std::vector<uint16_t> children;
};

const FixedLink fixedLinks[] = {
    {"_employer2employee", nullptr, false, 95, {46}},
    {"_employer2employee", nullptr, false, 103, {47}},
    {"_employer2employee", nullptr, false, 104, {48}},
    {"_employer2employee", nullptr, false, 108, {49}},
    {"_employer2employee", nullptr, false, 82, {44, 72}},
    {"where2livingplace", "who2livingplace", false, 85, {45, 46, 47, 48, 49, 55}},
    {"where2livingplace", "who2livingplace", false, 86, {45, 46, 47, 48, 49, 55}},
    {"where2livingplace", "who2livingplace", false, 82, {44, 72}},
    {"who2canConstruct", "what2canConstruct", false, 102, {14}},
    {"who2canConstruct", "what2canConstruct", false, 108, {15}},
    {"who2canConstruct", "what2canConstruct", false, 72, {1006, 1007, 176, 177}},
    {"provide", nullptr, true, 11, {36}},
    {"provide", nullptr, true, 12, {37}},
    {"provide", nullptr, true, 13, {38}},
    {"provide", nullptr, true, 23, {39}},
    {"provide", nullptr, true, 17, {40}},
    {"provide", nullptr, true, 16, {41}},
    {"provide", nullptr, true, 20, {190, 191}},
    {"provide", nullptr, true, 22, {192, 193}},
    {"property2harvester", nullptr, true, 11, {36}},
    {"property2harvester", nullptr, true, 12, {37}},
    {"property2harvester", nullptr, true, 13, {38}},
    {"bullet2knight", nullptr, true, 31, {72, 72, 72}},
};

TEST_F(DefaultDatabase, relations_link_the_fixed_types)
{
    buildFromArchive();
    // A properties record is mapped to its unit type's number through its unitType2property
    // parent. A type record gives its own number at byte 16.
    auto typeOf = [&](RecordHandle r, bool properties) {
        return properties ? u16(db->getParent(r, db->getRelationId("unitType2property")), 16) : u16(r, 16);
    };
    for (const FixedLink& link : fixedLinks) {
        SCOPED_TRACE(std::string(link.toRows) + " of " + std::to_string(link.parent));
        RecordHandle type = unitType(link.parent);
        ASSERT_NE(type, 0u);
        // at(0) throws if the type has no properties records, and the test reports that as a
        // failure.
        RecordHandle parent = link.properties ? propertiesOf(type).at(0) : type;
        std::vector<uint16_t> found;
        for (RecordHandle c : children(parent, link.toRows)) {
            RecordHandle other = link.fromOther ? db->getParent(c, db->getRelationId(link.fromOther)) : c;
            ASSERT_NE(other, 0u);
            found.push_back(typeOf(other, link.properties));
        }
        // Both lists are sorted, so the link order does not matter but repeated links do.
        std::sort(found.begin(), found.end());
        std::vector<uint16_t> wanted = link.children;
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(found, wanted);
    }

    // Requirements stay within a party.
    for (uint8_t party = 1; party <= 3; ++party) {
        SCOPED_TRACE(int(party));
        // Returns the current party's properties record of type t, or 0 if it has none.
        auto record = [&](uint16_t t) {
            for (RecordHandle r : propertiesOf(unitType(t)))
                if (data(r)[66] == party)
                    return r;
            return RecordHandle(0);
        };
        // Within each party, 152 needs 155, 153 needs 156, and 156 needs 155.
        const std::pair<uint16_t, uint16_t> inventions[] = {{152, 155}, {153, 156}, {156, 155}};
        for (auto [who, what] : inventions) {
            SCOPED_TRACE(who);
            std::vector<RecordHandle> needs;
            for (RecordHandle row : children(record(who), "who2requirements"))
                needs.push_back(db->getParent(row, db->getRelationId("what2requirements")));
            // The comparison requires exactly one requirement, and it must be the same party's
            // record.
            EXPECT_EQ(needs, std::vector<RecordHandle>{record(what)});
        }
        std::vector<RecordHandle> hutNeeds;
        for (RecordHandle row : children(record(85), "who2requirements"))
            hutNeeds.push_back(db->getParent(row, db->getRelationId("what2requirements")));
        // Each party's Hut must require the single Wood record and then the single Stone record.
        // The vector comparison checks this order.
        EXPECT_EQ(hutNeeds, (std::vector<RecordHandle>{propertiesOf(unitType(11)).at(0),
                                                       propertiesOf(unitType(12)).at(0)}));
    }
    EXPECT_EQ(children(unitType(72), "unitType2food").size(), 9u);
    RecordHandle guarding = db->firstRecord(db->getTableId("Activities"));
    // Searches the Activities records in order for one whose text at byte 0 is "Guarding".
    while (guarding && text(guarding, 0) != "Guarding")
        guarding = db->nextChild(guarding, 0);
    ASSERT_NE(guarding, 0u);
    EXPECT_EQ(children(guarding, "activity2unitType"), std::vector<RecordHandle>{unitType(72)});
    RecordHandle water = db->firstRecord(db->getTableId("Terrain"));
    // The first terrain record must be Water. Its terrain2property children must be Fish1's
    // properties records, in the same order.
    ASSERT_EQ(text(water, 0), "Water");
    EXPECT_EQ(children(water, "terrain2property"), propertiesOf(unitType(39)));
}

// Production rows carry how long one product takes and what it is worth.
TEST_F(DefaultDatabase, every_production_row_has_a_time_and_a_value)
{
    buildFromArchive();
    const uint32_t table = db->getTableId("CanConstruct");
    const uint32_t byProducer = db->getRelationId("who2canConstruct");
    const uint32_t byProduct = db->getRelationId("what2canConstruct");
    // A CanConstruct row holds its time as a double at byte 0 and its value as a 32-bit unsigned
    // at byte 12.
    auto timeOf = [&](RecordHandle row) {
        double time;
        std::memcpy(&time, data(row), sizeof time);
        return time;
    };
    auto valueOf = [&](RecordHandle row) {
        uint32_t value;
        std::memcpy(&value, data(row) + 12, sizeof value);
        return value;
    };
    uint32_t rows = 0;
    // rows is counted in the loop step, so it ends up as the number of rows walked.
    for (RecordHandle row = db->firstRecord(table); row; row = db->nextChild(row, 0), ++rows) {
        SCOPED_TRACE(std::to_string(u16(db->getParent(row, byProducer), 16)) + " makes " +
                     std::to_string(u16(db->getParent(row, byProduct), 16)));
        EXPECT_GT(timeOf(row), 0.0);
        EXPECT_GT(valueOf(row), 0u);
    }
    EXPECT_GE(rows, 22u);
    // Flour (14) must be made by exactly one row, from the Mill (102), taking 20.0 and worth 2.
    const std::vector<RecordHandle> flour = children(unitType(14), "what2canConstruct");
    ASSERT_EQ(flour.size(), 1u);
    EXPECT_EQ(db->getParent(flour[0], byProducer), unitType(102));
    EXPECT_EQ(timeOf(flour[0]), 20.0);
    EXPECT_EQ(valueOf(flour[0]), 2u);
}

// The graphics slot rule: each record has its own TypeId, party p of a type t
// taking t + 256 * (p - 1); the second mine records 254 and 255 with the same
// offset; wall pieces and gates keep t and their name in every copy.
TEST_F(DefaultDatabase, every_type_record_keeps_the_numbering_rules)
{
    buildFromArchive();
    // Type numbers in this set must not appear. Text ids inside the fixedText ranges may not serve
    // as a type's TextId.
    const std::set<uint16_t> reserved = {6,   8,   9,   58,  69,  70,  71,  77,  78,  87,  105, 188, 189, 115,
                                         116, 126, 178, 179, 228, 229, 231, 234, 235, 236, 238, 241, 1047};
    auto fixedText = [](uint32_t id) {
        return id == 5400 || (id >= 11200 && id <= 11500) || (id >= 37500 && id <= 41675)
               || (id >= 47001 && id <= 47064) || (id >= 60115 && id <= 60138);
    };
    std::set<uint16_t> typeIds;
    std::set<std::string> names;
    uint32_t goods = 0;
    const uint32_t types = db->getTableId("UnitTypes");
    for (RecordHandle type = db->firstRecord(types); type; type = db->nextChild(type, 0)) {
        const uint16_t t = u16(type, 16);
        SCOPED_TRACE(t);
        EXPECT_FALSE(t >= 1 && t <= 7) << "persons moved to their own numbers";
        EXPECT_FALSE(reserved.count(t)) << "reserved for later types";
        // Type names and record names share one set. The "type " prefix keeps a type named Wood
        // from clashing with a record named Wood.
        EXPECT_TRUE(names.insert("type " + text(type, 0)).second) << text(type, 0);
        // TextId is at byte 18, must not be 0, and must give a non-empty text through stabText.
        EXPECT_NE(u16(type, 18), 0u);
        EXPECT_FALSE(stabText(u16(type, 18)).empty()) << "text " << u16(type, 18);
        EXPECT_FALSE(fixedText(u16(type, 18)));
        std::set<uint16_t> above = supertypesAbove(type);
        // supertypesAbove holds the start type only when the walk returns to it.
        EXPECT_FALSE(above.count(t)) << "the supertype graph has a cycle";
        const bool piece = above.count(1006) || above.count(1007) || above.count(1032);
        std::vector<RecordHandle> props = propertiesOf(type);
        std::map<uint8_t, int> seenParty;
        for (RecordHandle r : props) {
            const std::string name = text(r, 24);
            const uint16_t typeId = u16(r, 42);
            const uint8_t party = data(r)[66], unitClass = data(r)[67];
            // A building record with bit 0 of byte 40 set is the second variant of a mine.
            const bool secondMine = (data(r)[40] & 1) && unitClass == 2;
            SCOPED_TRACE(name);
            EXPECT_NE(unitClass, 8);
            // Class 3 must be used exactly for types 11 to 34, and the count of class 3 records
            // must come to 24.
            EXPECT_EQ(unitClass == 3, t >= 11 && t <= 34);
            goods += unitClass == 3;
            EXPECT_TRUE(party == 0 || (party >= 1 && party <= 3) || party == 5) << int(party);
            EXPECT_LT(typeId, 1023) << "the flag group at the highest TypeId + 1 needs a free slot";
            // Wall pieces and gates keep TypeId t and the name of their first record in every
            // copy, with at most one record per party. They skip the uniqueness checks below.
            if (piece) {
                EXPECT_EQ(typeId, t);
                EXPECT_EQ(name, text(props[0], 24));
                EXPECT_LE(++seenParty[party], 1);
                continue;
            }
            // A TypeId may be used only once across all records that are not wall pieces or gates.
            EXPECT_TRUE(typeIds.insert(typeId).second) << "TypeId " << typeId << " used twice";
            EXPECT_TRUE(names.insert(name).second) << "name used twice";
            if (party >= 1 && party <= 3) {
                // Party 2's second IronMine record takes 254 + 256 = 510. Party 3's Hut (85) takes
                // 85 + 512 = 597, and its name must end in '3'.
                const uint16_t base = secondMine ? (t == 106 ? 254 : t == 107 ? 255 : 0) : t;
                EXPECT_EQ(typeId, base + 256 * (party - 1));
                EXPECT_EQ(name.back(), char('0' + party));
                // Keeping t below 254 leaves slots 254 and 255 free for the second mine records.
                EXPECT_LT(t, 254);
                if (unitClass == 1 || unitClass == 2 || unitClass == 4) {
                    EXPECT_LT(typeId, 769);
                }
            } else {
                // A resource's further ground variants take t + 256, t + 512, ...
                EXPECT_EQ(typeId, t + 256 * seenParty[party]++);
            }
            if (party == 5) {
                EXPECT_EQ(name.back(), '5');
            }
            if (unitClass == 3 || unitClass == 4 || unitClass == 9) {
                // The first 8 bytes, GfxName, must be all zero for classes 3, 4 and 9.
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(data(r)), 8), std::string(8, '\0'))
                    << "no graphics name on goods, inventions and roads";
            }
            // The record's TextId is at byte 46 and must give a non-empty text.
            EXPECT_NE(u16(r, 46), 0u);
            EXPECT_FALSE(stabText(u16(r, 46)).empty()) << "text " << u16(r, 46);
        }
    }
    EXPECT_EQ(goods, 24u);

    // Every record hangs under a unit type.
    const uint32_t properties = db->getTableId("UnitProperties");
    for (RecordHandle r = db->firstRecord(properties); r; r = db->nextChild(r, 0))
        EXPECT_NE(db->getParent(r, db->getRelationId("unitType2property")), 0u) << text(r, 24);

    // What yields a good: the good is the parent, natural objects, animals and caverns the children.
    uint32_t provided = 0;
    for (RecordHandle r = db->firstRecord(properties); r; r = db->nextChild(r, 0)) {
        // A good is the parent of both relations, and its children must be of class 5 to 7.
        for (const char* relation : {"provide", "property2harvester"}) {
            std::vector<RecordHandle> yielders = children(r, relation);
            if (yielders.empty())
                continue;
            SCOPED_TRACE(relation);
            EXPECT_EQ(data(r)[67], 3) << text(r, 24);
            for (RecordHandle y : yielders) {
                EXPECT_TRUE(data(y)[67] >= 5 && data(y)[67] <= 7) << text(y, 24);
                ++provided;
            }
        }
    }
    // This expects 10 provide links and 3 harvester links, which matches fixedLinks.
    EXPECT_EQ(provided, 10u + 3u);
}

} // namespace
