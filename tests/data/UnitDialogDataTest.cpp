// The unit dialog's sample data: its three descriptions with every control of
// their mode, its texts, the number its third label shows, and the units of
// each mode in the sample mission.
#include "DataFiles.h"
#include "fixtures/SampleMissionEditor.h"
#include "game/savegame/MapHeader.h"
#include "game/map/MapStore.h"
#include "game/session/RecordFields.h"
#include "game/state/MapFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace datatest;

namespace {

// Reads a file from the source tree under ZK3_SOURCE_DIR, unlike the descriptions below, which
// come from the staged data under stageDir().
std::string sourceFile(const char* relative)
{
    return readFile(std::filesystem::path(ZK3_SOURCE_DIR) / relative);
}

TEST(UnitDialogData, each_description_holds_every_control_of_its_mode)
{
    const struct {
        const char* file;
        std::vector<std::string> controls;
    } descriptions[] = {
        {"eigunitdialog.dlg",
         {"ledig", "verheiratet", "kinder", "arbeit", "wohnhaus", "arbeit_set", "wohnhaus_set", "arbeit_goto",
          "wohnhaus_goto", "fuckname", "fucktribe", "fuckplayer"}},
        {"eigbuildingdialog.dlg",
         {"betreiber", "familien", "zuhause", "drin", "alle", "l10", "l1", "r1", "r10", "drincap", "allecap", "raus",
          "rein", "fuckname", "fucktribe", "fuckplayer"}},
        {"eigunitgoaldialog.dlg", {"unittype"}},
    };
    // Each description is read from the staged "none" folder. A control counts only when its
    // "Control-ID: " line ends in CRLF, so a copy saved with bare newlines fails on every id.
    for (const auto& d : descriptions) {
        SCOPED_TRACE(d.file);
        const std::string text = readFile(stageDir() / "none" / d.file);
        ASSERT_FALSE(text.empty());
        for (const std::string& id : d.controls)
            EXPECT_NE(text.find("Control-ID: " + id + "\r\n"), std::string::npos) << id;
    }
    // The settler toggles carry the checked overlay that makes them toggles.
    const std::string settler = readFile(stageDir() / "none" / "eigunitdialog.dlg");
    size_t toggles = 0;
    // Each search restarts one character past the last hit, so no match is counted twice and the
    // loop ends once find returns npos.
    for (size_t at = settler.find("<ovl_checked "); at != std::string::npos; at = settler.find("<ovl_checked ", at + 1))
        ++toggles;
    // The count is exact: a fifth checked overlay anywhere in the settler's description fails the
    // test just as a missing one does.
    EXPECT_EQ(toggles, 4u);
}

TEST(UnitDialogData, texts_and_the_info_value_are_in_the_sample_data)
{
    const std::string strings = sourceFile("data/strings/strings.txt");
    // An id must start a line and be followed by a space, so "41165" does not match inside a
    // longer number such as "141165".
    for (const char* id : {"41165", "41166", "41175", "47047", "47048", "38014"})
        EXPECT_NE(strings.find(std::string("\n") + id + " "), std::string::npos) << id;
    // The schema line must match character for character, spacing included.
    EXPECT_NE(sourceFile("data/schema/zk3MainDatabase.schema").find("  InfoValue          u16     48\n"),
              std::string::npos);
    const std::string props = sourceFile("data/text/unitproperties.db");
    const size_t settler = props.find("Type: Settler1\n");
    ASSERT_NE(settler, std::string::npos);
    // The first "InfoValue: 12" line after the Settler1 record equals the first InfoValue line
    // after it only when the settler's own value is exactly 12.
    EXPECT_EQ(props.find("InfoValue: 12\n", settler), props.find("InfoValue:", settler));
}

struct SampleMissionUnits : SampleMissionEditor {
    uint32_t typeOf(RecordHandle unit) const
    {
        // The type is read from the properties record that is the unit's parent through
        // Property2Unit; a unit without one gives type 0.
        const RecordHandle properties = session->database->getParent(unit, session->relations.Property2Unit);
        return properties ? readField(session->getRecordData(properties), Fields::UnitProperties::TypeId) : 0;
    }
    bool standsOnMap(RecordHandle unit) const
    {
        const ObjectEntry* object = session->mapStore.getObject(session->getUnitsObjectId(unit));
        // A unit that has a parent through Master2Unit does not count as standing on the map, even
        // when its object carries the OnMap flag.
        return object && (object->flags & ObjectFlags::OnMap) &&
               !session->database->getParent(unit, session->relations.Master2Unit);
    }
    std::vector<RecordHandle> membersOf(RecordHandle family) const
    {
        std::vector<RecordHandle> out;
        // The members are copied into a vector so that the test can count them and search them
        // more than once.
        for (RecordHandle m : session->database->children(family, session->relations.family2unit))
            out.push_back(m);
        return out;
    }
};

TEST_F(SampleMissionUnits, the_sample_mission_has_a_unit_for_each_mode_of_the_dialog)
{
    DataBase& db = *session->database;
    const SessionRelations& rel = session->relations;

    bool single = false, married = false, freeFlat = false, worker = false, store = false;
    // Walks player 4's units through the Player2Unit chain until nextChild returns a null handle.
    for (RecordHandle unit = db.firstChild(session->getPlayer(4), rel.Player2Unit); unit;
         unit = db.nextChild(unit, rel.Player2Unit)) {
        const RecordHandle type = session->findUnitType(typeOf(unit));
        const RecordHandle family = db.getParent(unit, rel.family2unit);
        // A unit without a family gets no members, so a single settler needs a family of exactly
        // one.
        const std::vector<RecordHandle> members = family ? membersOf(family) : std::vector<RecordHandle>{};
        if (standsOnMap(unit) && session->isTypeOfType(type, supertypes::Civilians) && members.size() == 1)
            single = true;
        auto holds = [&](auto is) { return std::any_of(members.begin(), members.end(), is); };
        // Only the family's first member counts as married, which keeps a spouse or child from
        // setting the flag on its own behalf.
        if (standsOnMap(unit) && members.size() >= 3 && members.front() == unit &&
            holds([&](RecordHandle m) { return typeOf(m) == types::Spouse; }) &&
            holds([&](RecordHandle m) {
                return session->isTypeOfType(session->findUnitType(typeOf(m)), supertypes::Children);
            }))
            married = true;
        if (session->isTypeOfType(type, supertypes::Dwellings) && session->getFreeFlats(unit) > 0)
            freeFlat = true;
        const RecordHandle employer = db.getParent(unit, rel.Employer2Unit);
        // An employer that is the unit itself is skipped, so a building does not count as its own
        // worker.
        if (employer && employer != unit && standsOnMap(employer) && typeOf(employer) == 95)
            worker = true;
        if (typeOf(unit) == 94 && session->getResourceAmount(unit, session->findUnitTypeRecord(11)) > 0)
            store = true;
    }
    EXPECT_TRUE(single) << "a single settler of a 1027 type on the map";
    EXPECT_TRUE(married) << "a married settler with a child";
    EXPECT_TRUE(freeFlat) << "a dwelling with a free flat";
    EXPECT_TRUE(worker) << "a woodcutter at his hut";
    EXPECT_TRUE(store) << "a storehouse holding wood";
    bool cavern = false;
    // Mine caverns are looked up across the whole session rather than among player 4's units, and
    // ids missing from mapStore are skipped.
    for (const auto& [id, amount] : session->mineCavernAmounts)
        if (const ObjectEntry* object = session->mapStore.getObject(id))
            cavern = cavern || (amount > 0 && ((object->typeId >> 16) & 0xF) == Fields::UnitClasses::MineCavern);
    EXPECT_TRUE(cavern) << "a mine cavern with an amount";
}

} // namespace
