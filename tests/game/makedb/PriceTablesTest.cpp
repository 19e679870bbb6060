/*
 * Tests the trade-price and price-development readers against a small game database. SetUp loads
 * the game schema and fills UnitProperties with four goods, of which only Wood has a price (1.5).
 * It fills UnitTypes with Forester (id 11), Mason (34) and Smith (35), and links each type to one
 * good through unitType2property; Gold is linked to no type. Each test writes a text file, runs
 * dbReadTradePrices or dbReadPriceDevelopment and captures stderr. It then checks the price at
 * byte 16 of each property record, the last PriceDev record and the log lines.
 */
#include "MakeDbFixture.h"

#include "game/makedb/PriceTables.h"
#include "game/makedb/TextTables.h"

using namespace makedbtest;

namespace {

class PriceTablesTest : public MakeDbTest {
protected:
    // The relation file is read last, after both tables whose names it pairs already have their
    // rows.
    void SetUp() override
    {
        MakeDbTest::SetUp();
        db = loadSchema(gameSchema());
        ASSERT_NE(db, nullptr);
        writeFile("unitproperties.db", crlf({"Type: Wood", "Price: 1.5", "", "Type: Stone", "", "Type: Iron", "",
                                             "Type: Gold", ""}));
        writeFile("unittypes.db", crlf({"Name: Forester", "TypeId: 11", "", "Name: Mason", "TypeId: 34", "",
                                        "Name: Smith", "TypeId: 35", ""}));
        writeFile("type2property.rel", crlf({"Parent: Forester", "Child: Wood", "", "Parent: Mason",
                                             "Child: Stone", "", "Parent: Smith", "Child: Iron", ""}));
        dbReadTable("text:unitproperties.db", db, db->getTableId("UnitProperties"));
        dbReadTable("text:unittypes.db", db, db->getTableId("UnitTypes"));
        dbReadRelation("text:type2property.rel", db->getRelationId("unitType2property"), dbLinkTypeProperty);
    }

    // Reads the double at byte 16 of the record dbFindProperty returns for the name; after SetUp
    // Wood holds 1.5 and the other goods hold 0.
    double price(const char* good) { return field<double>(db, dbFindProperty(good), 16); }

    // The development values (from 0) and the price factors (from 96) of the last PriceDev record.
    std::pair<std::vector<float>, std::vector<float>> record()
    {
        // If no PriceDev row exists, the expectation fails and both vectors come back as 24 zeros,
        // so later comparisons fail too.
        std::vector<RecordHandle> all = rows(db, "PriceDev");
        std::vector<float> development(24), factors(24);
        EXPECT_FALSE(all.empty());
        if (!all.empty()) {
            const uint8_t* data = static_cast<const uint8_t*>(db->getRecordData(all.back()));
            std::memcpy(development.data(), data, 24 * sizeof(float));
            std::memcpy(factors.data(), data + 96, 24 * sizeof(float));
        }
        return {development, factors};
    }

    DataBase* db = nullptr;
};

// Only table 1 is applied. Table 2 is skipped, lines outside any table are ignored, and trailing
// words after the marker or a value are tolerated. The later "4.25e1" overrides Stone's 4 and
// gives 42.5. Reading stops at the first table 1's #endTable, so the second "Wood 99" table is
// never reached. With Iron and Gold left at 0, the two "names no good and value" lines come from "
// Iron 5" and the bare "Gold".
TEST_F(PriceTablesTest, only_the_wanted_table_sets_prices_and_reading_stops_after_it)
{
    writeFile("tradeprices.db", crlf({"#beginTable 2", "Wood 9", "#endTable", "Stone 8", "// Iron 3",
                                      "#beginTable 1 extra", "Wood 2.5", "Stone 4", "Stone 4.25e1 extra",
                                      "Unknown 7", " Iron 5", "Gold", "#endTable", "#beginTable 1", "Wood 99",
                                      "#endTable"}));
    testing::internal::CaptureStderr();
    dbReadTradePrices("text:tradeprices.db", 1);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_DOUBLE_EQ(price("Wood"), 2.5);
    EXPECT_DOUBLE_EQ(price("Stone"), 42.5);
    EXPECT_DOUBLE_EQ(price("Iron"), 0.0) << "a line starting with a blank names no good";
    EXPECT_DOUBLE_EQ(price("Gold"), 0.0);
    EXPECT_EQ(logLinesWith(log, "no good 'Unknown'"), 1) << log;
    EXPECT_EQ(logLinesWith(log, "names no good and value"), 2) << log;
}

// First case: a #beginTable inside an open table logs the missing #endTable, but the "Wood 3" read
// before it stays. Second case: a leading #endTable logs the missing #beginTable and stops before
// the table, so Wood keeps 1.5. The second expectation allows only one error line per file.
TEST_F(PriceTablesTest, missing_markers_are_logged_and_stop_the_reading)
{
    struct Case {
        std::string text;
        const char* message;
        double woodAfter;
    };
    const Case cases[] = {
        {crlf({"#beginTable 1", "Wood 3", "#beginTable 2", "Wood 4", "#endTable"}),
         "Error in TradePrices: #endTable was missing!\n", 3.0},
        {crlf({"#endTable", "#beginTable 1", "Wood 4", "#endTable"}),
         "Error in TradePrices: #beginTable was missing!\n", 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        writeFile("tradeprices.db", c.text);
        const double before = 1.5;
        // Wood is reset to 1.5 before each case, so woodAfter shows whether any line of that case
        // was applied.
        std::memcpy(static_cast<uint8_t*>(db->getRecordData(dbFindProperty("Wood"))) + 16, &before, sizeof before);
        testing::internal::CaptureStderr();
        dbReadTradePrices("text:tradeprices.db", 1);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(logLinesWith(log, c.message), 1) << log;
        EXPECT_EQ(logLinesWith(log, "Error in TradePrices"), 1) << log;
        EXPECT_DOUBLE_EQ(price("Wood"), c.woodAfter);
    }
}

// The "//" line and the empty and blank-only lines are skipped, and a tab separates as well as a
// space. Of the two Stone lines the later 3 wins. Slots follow unit type id minus 11: Wood's type
// 11 fills slot 0 and Stone's type 34 fills slot 23, while untouched slots stay 1.0.
TEST_F(PriceTablesTest, price_development_places_values_by_unit_type_id)
{
    writeFile("pricedev.db", crlf({"// Wood 9", "Wood\t0.5", "", "   ", "Stone 2", "Stone 3", "Gold 4"}));
    testing::internal::CaptureStderr();
    dbReadPriceDevelopment(db, db->getTableId("PriceDev"));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rows(db, "PriceDev").size(), 1u);
    std::vector<float> expected(24, 1.0f);
    expected[0] = 0.5f;
    expected[23] = 3.0f;
    EXPECT_EQ(record().first, expected);
    EXPECT_EQ(record().second, std::vector<float>(24, 1.0f)) << "the price factors stay 1.0";
    EXPECT_EQ(logLinesWith(log, "'Gold' has no unit type"), 1) << log;
}

TEST_F(PriceTablesTest, price_development_takes_unit_type_ids_11_to_34_only)
{
    struct Case {
        uint16_t typeId;
        int slot; // -1: skipped with a log line
    };
    const Case cases[] = {{11, 0}, {34, 23}, {10, -1}, {35, -1}};
    RecordHandle forester = dbFindUnitType("Forester");
    ASSERT_NE(forester, 0u);
    writeFile("pricedev.db", crlf({"Wood 0.25"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeId);
        // Overwrites Forester's 16-bit TypeId at byte 16 before each read, so Wood lands in slot
        // id − 11 for 11 and 34. Ids 10 and 35 leave every slot at 1.0.
        std::memcpy(static_cast<uint8_t*>(db->getRecordData(forester)) + 16, &c.typeId, sizeof c.typeId);
        testing::internal::CaptureStderr();
        dbReadPriceDevelopment(db, db->getTableId("PriceDev"));
        std::string log = testing::internal::GetCapturedStderr();
        std::vector<float> expected(24, 1.0f);
        if (c.slot >= 0)
            expected[c.slot] = 0.25f;
        EXPECT_EQ(record().first, expected);
        EXPECT_EQ(record().second, std::vector<float>(24, 1.0f));
        // A skipped id gives one line naming it and one line containing ".makedb"; an accepted id
        // gives neither.
        const std::string outside = "unit type id " + std::to_string(c.typeId) + " outside 11 to 34";
        EXPECT_EQ(logLinesWith(log, outside.c_str()), c.slot < 0 ? 1 : 0) << log;
        EXPECT_EQ(logLinesWith(log, ".makedb"), c.slot < 0 ? 1 : 0) << log;
    }
}

// No pricedev.db is written here, yet a PriceDev row with 24 ones in both arrays is still made.
TEST_F(PriceTablesTest, missing_price_development_file_still_makes_the_record)
{
    dbReadPriceDevelopment(db, db->getTableId("PriceDev"));
    EXPECT_EQ(record().first, std::vector<float>(24, 1.0f));
    EXPECT_EQ(record().second, std::vector<float>(24, 1.0f));
}

} // namespace
