/*
 * Tests the readers of semicolon-separated line files for requirements, food and events. SetUp
 * loads the game schema and fills properties, unit types and parties, so the readers can resolve
 * names and party numbers through theDatabase. Each test then writes one line file, runs its
 * reader and inspects the records made and the relations linking them.
 */
#include "MakeDbFixture.h"

#include "game/makedb/LineTables.h"
#include "game/makedb/TextTables.h"

using namespace makedbtest;

namespace {

class LineTablesTest : public MakeDbTest {
protected:
    void SetUp() override
    {
        MakeDbTest::SetUp();
        db = loadSchema(gameSchema());
        ASSERT_NE(db, nullptr);
        writeFile("unitproperties.db", crlf({"Type: Wood", "", "Type: Stone", "", "Type: Hut", ""}));
        writeFile("unittypes.db", crlf({"Name: Farmer", "TypeId: 35", "", "Name: Baker", "TypeId: 36", ""}));
        writeFile("parties.db", crlf({"Party: 1", "", "Party: 2", "", "Party: 3", ""}));
        dbReadTable("text:unitproperties.db", db, db->getTableId("UnitProperties"));
        dbReadTable("text:unittypes.db", db, db->getTableId("UnitTypes"));
        dbReadTable("text:parties.db", db, db->getTableId("Parties"));
        wood = dbFindProperty("Wood");
        stone = dbFindProperty("Stone");
        hut = dbFindProperty("Hut");
        ASSERT_TRUE(wood && stone && hut);
    }

    // Reads the first 32-bit value of each record, which is the amount in the requirement tests.
    std::vector<int32_t> amounts(const std::vector<RecordHandle>& list)
    {
        std::vector<int32_t> result;
        for (RecordHandle r : list)
            result.push_back(field<int32_t>(db, r, 0));
        return result;
    }

    DataBase* db = nullptr;
    RecordHandle wood = 0, stone = 0, hut = 0;
};

TEST_F(LineTablesTest, next_token_closes_a_column_per_separator)
{
    std::string token;
    size_t cursor = 0;
    // Each call reads up to the next semicolon and returns false for an empty column. The trailing
    // CR ends the last column, so four calls reach the end: Hut, 5, empty, 3.
    const std::string line = "Hut;5;;3\r";
    std::vector<std::string> seen;
    while (cursor < line.size())
        seen.push_back(dbNextToken(line, cursor, token) ? token : "-");
    EXPECT_EQ(seen, (std::vector<std::string>{"Hut", "5", "-", "3"}));
}

TEST_F(LineTablesTest, requirement_matrix_links_rows_and_columns)
{
    // The first line names the column properties, Wood then Stone. Each later line names its
    // owning property and gives one amount per filled column, making one record per amount.
    // Hut;5;3 makes 5 for Wood and 3 for Stone, and the star line is skipped. Nothing;2 makes a
    // Wood record of 2 with no owner.
    writeFile("req.db", crlf({"Wood;Stone", "Hut;5;3", "* a comment line", "Hut;5;;3", "Hut; 5", "Nothing;2"}));
    dbReadRequirements("text:req.db");
    std::vector<RecordHandle> all = rows(db, "Requirements");
    EXPECT_EQ(amounts(all), (std::vector<int32_t>{5, 3, 5, 3, 5, 2}));
    EXPECT_EQ(children(db, hut, "who2requirements"), (std::vector<RecordHandle>{all[0], all[1], all[2], all[3], all[4]}));
    // "Hut;5;;3": the 3 in column 3 takes the last heading; "Hut; 5": the blank makes column 1 empty.
    EXPECT_EQ(children(db, wood, "what2requirements"), (std::vector<RecordHandle>{all[0], all[2], all[5]}));
    EXPECT_EQ(children(db, stone, "what2requirements"), (std::vector<RecordHandle>{all[1], all[3], all[4]}));
    EXPECT_EQ(db->getParent(all[5], db->getRelationId("who2requirements")), 0u)
        << "an unknown row name still makes its records, unlinked";
}

TEST_F(LineTablesTest, requirement_list_form_names_the_column_property_in_the_cell)
{
    // A line of just CR is not empty; a bare line feed is, and ends the file.
    writeFile("req.db", crlf({"Goods", "Hut;Wood;Stone", ""}) + "\nHut;Wood\r\n");
    // Goods is a single heading, so the cells carry property names instead of amounts, and Wood
    // and Stone each get one record of amount 0.
    dbReadRequirements("text:req.db");
    std::vector<RecordHandle> all = rows(db, "Requirements");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(amounts(all), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(children(db, wood, "what2requirements"), (std::vector<RecordHandle>{all[0]}));
    EXPECT_EQ(children(db, stone, "what2requirements"), (std::vector<RecordHandle>{all[1]}));
}

TEST_F(LineTablesTest, requirements_without_headings_make_nothing_and_say_so)
{
    writeFile("req.db", crlf({"* comment takes line 1", "Hut;5;3"}));
    testing::internal::CaptureStderr();
    dbReadRequirements("text:req.db");
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(rows(db, "Requirements").empty());
    EXPECT_EQ(logLinesWith(log, "has no heading line"), 1) << log;
}

TEST_F(LineTablesTest, food_line_gives_nine_records_per_party_and_slot)
{
    // The Farmer line's values fill byte 0 of nine records, and 300 keeps only its low byte, 44.
    // Byte 1 counts 1 to 3 within each group of three, and byte 2 holds the third column, 7. The
    // groups link to parties 1, 2 and 3 in turn. Of the short Baker line and the line of just CR,
    // one is reported. The full Baker line adds nine records, and the line after the bare line
    // feed is never read.
    writeFile("food.db", crlf({"// comment", "Farmer;;7;1;2;3;4;5;6;7;8;300", "Baker;1;2", "",
                               "Baker;1;1;1;1;1;1;1;1;1;1"})
                             + "\nBaker;2;2;2;2;2;2;2;2;2;2\r\n");
    testing::internal::CaptureStderr();
    dbReadFood("text:food.db");
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(logLinesWith(log, "fields is skipped"), 1) << log;

    std::vector<RecordHandle> all = rows(db, "Food");
    ASSERT_EQ(all.size(), 18u);
    std::vector<std::vector<uint8_t>> farmer;
    for (size_t i = 0; i < 9; ++i) {
        const uint8_t* d = static_cast<const uint8_t*>(db->getRecordData(all[i]));
        farmer.push_back({d[0], d[1], d[2]});
    }
    EXPECT_EQ(farmer, (std::vector<std::vector<uint8_t>>{{1, 1, 7}, {2, 2, 7}, {3, 3, 7}, {4, 1, 7}, {5, 2, 7},
                                                         {6, 3, 7}, {7, 1, 7}, {8, 2, 7}, {44, 3, 7}}));
    RecordHandle party3 = dbFindParty(3);
    EXPECT_EQ(children(db, party3, "party2food"),
              (std::vector<RecordHandle>{all[6], all[7], all[8], all[15], all[16], all[17]}));
    EXPECT_EQ(children(db, dbFindUnitType("Farmer"), "unitType2food").size(), 9u);
}

TEST_F(LineTablesTest, event_line_shares_its_values_across_nine_records)
{
    // All nine records share column 1 in byte 0, column 3 in byte 3 and column 2 as a 16-bit value
    // at offset 4. Each takes its own one of the last nine columns in byte 2. Byte 1 counts 1 to 3
    // within each group of three linked to one party. The short Flood line and the blank line make
    // nothing.
    writeFile("events.db", crlf({"Fire;2;300;4;1;2;3;4;5;6;7;8;9", "Flood;1", "   "}));
    dbReadEvents("text:events.db");
    std::vector<RecordHandle> all = rows(db, "Events");
    ASSERT_EQ(all.size(), 9u);
    for (size_t i = 0; i < all.size(); ++i) {
        const uint8_t* d = static_cast<const uint8_t*>(db->getRecordData(all[i]));
        uint16_t b;
        std::memcpy(&b, d + 4, sizeof b);
        EXPECT_EQ((std::vector<int>{d[0], d[1], d[2], d[3], b}),
                  (std::vector<int>{2, static_cast<int>(i % 3 + 1), static_cast<int>(i + 1), 4, 300}));
    }
    EXPECT_EQ(children(db, dbFindParty(2), "party2event"), (std::vector<RecordHandle>{all[3], all[4], all[5]}));
}

TEST_F(LineTablesTest, missing_files_make_nothing)
{
    // A reader given a file that is not there adds no records.
    dbReadRequirements("text:none.db");
    dbReadFood("text:none.db");
    dbReadEvents("text:none.db");
    EXPECT_TRUE(rows(db, "Requirements").empty());
    EXPECT_TRUE(rows(db, "Food").empty());
    EXPECT_TRUE(rows(db, "Events").empty());
}

} // namespace
