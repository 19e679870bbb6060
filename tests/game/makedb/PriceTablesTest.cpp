#include "MakeDbFixture.h"

#include "game/makedb/PriceTables.h"
#include "game/makedb/TextTables.h"

using namespace makedbtest;

namespace {

class PriceTablesTest : public MakeDbTest {
protected:
    void SetUp() override
    {
        MakeDbTest::SetUp();
        db = loadSchema(gameSchema());
        ASSERT_NE(db, nullptr);
        writeFile("unitproperties.db", crlf({"Type: Wood", "Price: 1.5", "", "Type: Stone", "", "Type: Iron", "",
                                             "Type: Gold", ""}));
        writeFile("unittypes.db", crlf({"Name: Forester", "TypeId: 35", "", "Name: Mason", "TypeId: 58", "",
                                        "Name: Smith", "TypeId: 59", ""}));
        writeFile("type2property.rel", crlf({"Parent: Forester", "Child: Wood", "", "Parent: Mason",
                                             "Child: Stone", "", "Parent: Smith", "Child: Iron", ""}));
        dbReadTable("text:unitproperties.db", db, db->getTableId("UnitProperties"));
        dbReadTable("text:unittypes.db", db, db->getTableId("UnitTypes"));
        dbReadRelation("text:type2property.rel", db->getRelationId("unitType2property"), dbLinkTypeProperty);
    }

    double price(const char* good) { return field<double>(db, dbFindProperty(good), 16); }

    std::vector<float> factors()
    {
        std::vector<RecordHandle> all = rows(db, "PriceDev");
        EXPECT_EQ(all.size(), 1u);
        std::vector<float> result(24);
        if (!all.empty())
            std::memcpy(result.data(), static_cast<const uint8_t*>(db->getRecordData(all[0])) + 96, 24 * sizeof(float));
        return result;
    }

    DataBase* db = nullptr;
};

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
        std::memcpy(static_cast<uint8_t*>(db->getRecordData(dbFindProperty("Wood"))) + 16, &before, sizeof before);
        testing::internal::CaptureStderr();
        dbReadTradePrices("text:tradeprices.db", 1);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(logLinesWith(log, c.message), 1) << log;
        EXPECT_EQ(logLinesWith(log, "Error in TradePrices"), 1) << log;
        EXPECT_DOUBLE_EQ(price("Wood"), c.woodAfter);
    }
}

TEST_F(PriceTablesTest, price_development_places_factors_by_unit_type_id)
{
    writeFile("pricedev.db", crlf({"// Wood 9", "Wood\t0.5", "", "   ", "Stone 2", "Stone 3", "Iron 7", "Gold 4"}));
    testing::internal::CaptureStderr();
    dbReadPriceDevelopment(db, db->getTableId("PriceDev"));
    std::string log = testing::internal::GetCapturedStderr();
    std::vector<float> expected(24, 1.0f);
    expected[0] = 0.5f;
    expected[23] = 3.0f;
    EXPECT_EQ(factors(), expected);
    EXPECT_EQ(logLinesWith(log, "unit type id 59 outside 35 to 58"), 1) << log;
    EXPECT_EQ(logLinesWith(log, "'Gold' has no unit type"), 1) << log;
    const uint8_t* data = static_cast<const uint8_t*>(db->getRecordData(rows(db, "PriceDev")[0]));
    EXPECT_EQ(std::vector<uint8_t>(data, data + 96), std::vector<uint8_t>(96, 0));
}

TEST_F(PriceTablesTest, missing_price_development_file_still_makes_the_record)
{
    dbReadPriceDevelopment(db, db->getTableId("PriceDev"));
    EXPECT_EQ(factors(), std::vector<float>(24, 1.0f));
}

} // namespace
