// The unit dialog in the real editor's window (Xvfb, xdotool) on a copy of
// the sample mission: a click selects the single settler, "Married", two
// children, a dwelling picked on the map; then the storehouse, its first good
// and "l10" twice; quick save (shift+F4). The saved mission, loaded back in
// process, holds the family with spouse and children in that dwelling and
// the storehouse's raised stock. PNGs under unit-dialog-screens/.
#include "EditorWindow.h"
#include "fixtures/StartedEditor.h"
#include "game/savegame/MapHeader.h"
#include "game/map/MapStore.h"
#include "game/mapview/DisplayProperties.h"
#include "game/mapview/DrawOrder.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/RecordFields.h"
#include "game/state/EIGMapView.h"
#include "game/state/MapFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

constexpr uint16_t Settler = types::Settler, Spouse = types::Spouse, Son = types::Son, Daughter = types::Daughter,
                   Hut = types::Hut, Storehouse = types::Storehouse;
constexpr PlayerId North = 4;
constexpr uint8_t GoodClass = 3;

// The editor in process on the same data: it reads the missions and tells
// where the window, opened on the same document, shows a unit.
struct InProcessEditor : StartedEditor {
    void TestBody() override {}
};

struct Point2 {
    int x, y;
};
// Where the dialog lays out its description: the map view's createUnitDialog
// opens it at the top left corner, its reset loads the controls 16 pixels down.
constexpr Point2 Dialog{0, 16};

class UnitDialogWindow : public EditorWindowRun {
protected:
    void SetUp() override
    {
        EditorWindowRun::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        useScreens("unit-dialog-screens");
        inProcess.SetUp();
        inProcess.runStartLines();
        ASSERT_NE(inProcess.editor(), nullptr);
    }
    void TearDown() override
    {
        EditorWindowRun::TearDown();
        if (theGame)
            inProcess.TearDown();
    }

    GameSession& session() const { return *inProcess.editor()->getSession(); }
    DataBase& database() const { return *session().database; }
    const SessionRelations& relations() const { return session().relations; }

    void load(const std::string& path)
    {
        MapHeader header;
        header.version = MapHeader::CurrentVersion;
        ASSERT_TRUE(loadZK3Map(path.c_str(), "sav0", header, "")) << path;
    }
    uint16_t typeOf(RecordHandle unit) const
    {
        const RecordHandle properties = database().getParent(unit, relations().Property2Unit);
        return properties ? readField(session().getRecordData(properties), Fields::UnitProperties::TypeId) : 0;
    }
    Point<int> cellOf(RecordHandle unit) const
    {
        Point<int> cell;
        session().getUnitsPosition(cell, unit);
        return cell;
    }
    // Player 4's units of a type that stand on the map.
    std::vector<RecordHandle> onMap(uint16_t type) const
    {
        std::vector<RecordHandle> out;
        const RecordHandle player = session().getPlayer(North);
        for (RecordHandle unit = database().firstChild(player, relations().Player2Unit); unit;
             unit = database().nextChild(unit, relations().Player2Unit)) {
            const ObjectEntry* object = session().mapStore.getObject(session().getUnitsObjectId(unit));
            if (typeOf(unit) == type && object && (object->flags & ObjectFlags::OnMap) &&
                !database().getParent(unit, relations().Master2Unit))
                out.push_back(unit);
        }
        return out;
    }
    RecordHandle unitAt(uint16_t type, Point<int> cell) const
    {
        for (RecordHandle unit : onMap(type))
            if (cellOf(unit).x == cell.x && cellOf(unit).y == cell.y)
                return unit;
        return 0;
    }
    // Every good the unit holds, by type id.
    std::map<uint16_t, int> goodsOf(RecordHandle unit) const
    {
        std::map<uint16_t, int> out;
        const uint32_t table = session().tables.UnitProperties;
        for (RecordHandle p = database().firstRecord(table); p; p = database().nextRecord(table, p))
            if (readField(session().getRecordData(p), Fields::UnitProperties::UnitClass) == GoodClass)
                if (const int amount = session().getResourceAmount(unit, p))
                    out[readField(session().getRecordData(p), Fields::UnitProperties::TypeId)] = amount;
        return out;
    }

    // Where a click in the window hits the unit: the middle of its picture
    // as the in-process map view, on the same document, projects it. The
    // in-process pick at that point must find the unit and nothing else.
    Point2 screenPoint(RecordHandle unit) const
    {
        GameSession& s = session();
        const ObjectId id = s.getUnitsObjectId(unit);
        ObjectEntry* object = s.mapStore.getObject(id);
        EIGMapView* view = inProcess.editor()->getMapView();
        if (!object || !view)
            return {-1, -1};
        view->zoomStep();
        InGamePainter* painter = view->getPainter();
        ImagePlacement placement;
        const double time = s.gameClock ? s.gameClock->getTime() : 0.0;
        if (!getImagePlacement(placement, getProperties(id, objectGroup(s.mapStore, *object), object, time, &s), 1))
            return {-1, -1};
        const int mx = int((placement.left + placement.right) / 2), my = int((placement.top + placement.bottom) / 2);
        int32_t* rect = painter->selectionRect;
        rect[0] = mx;
        rect[1] = my;
        rect[2] = rect[3] = 0;
        std::set<ObjectId> picked;
        painter->getSelectedObjects(picked);
        EXPECT_EQ(picked, std::set<ObjectId>{id}) << "the pick at the picture's middle";
        float sx, sy;
        painter->toScreen(float(mx), float(my), sx, sy);
        return {int(sx), int(sy)};
    }

    // On the map view, clear of the bars and of the dialog in the top left corner.
    static bool clear(Point2 p) { return p.x > 0 && p.x < 1024 && p.y > 300 && p.y < 730; }

    // Screenshots until the area differs from the one in `before`, at most
    // half a minute (times the load: a loaded machine draws late); the last shot's path.
    std::string waitForChange(const std::string& name, const std::string& before, const std::string& area)
    {
        std::string now;
        for (Tries tries(30, 30); tries.another();) {
            now = shot(name);
            if (!sameArea(before, now, area))
                return now;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        ADD_FAILURE() << name << ": " << area << " never changed";
        return now;
    }

    InProcessEditor inProcess;
};

TEST_F(UnitDialogWindow, a_settler_married_with_two_children_in_a_dwelling_and_stored_goods_are_saved)
{
    copySampleMission();
    load(mission);
    ASSERT_EQ(onMap(Settler).size(), 2u) << "the single settler and the married one";
    RecordHandle single = 0;
    // A new settler heads a family of its own: single, it is the only member.
    for (RecordHandle settler : onMap(Settler)) {
        const RecordHandle family = database().getParent(settler, relations().family2unit);
        if (!family || database().getChildCount(family, relations().family2unit) == 1)
            single = settler;
    }
    ASSERT_NE(single, 0u);
    // A save houses every settler: the dwelling picked is another hut with room.
    const RecordHandle home = database().getParent(database().getParent(single, relations().family2unit),
                                                   relations().dwelling2family);
    RecordHandle hut = 0;
    for (RecordHandle h : onMap(Hut))
        if (h != home && session().getFreeFlats(h) > 0 && clear(screenPoint(h)))
            hut = h;
    ASSERT_NE(hut, 0u) << "a hut with room on the screen";
    ASSERT_EQ(onMap(Storehouse).size(), 1u);
    const RecordHandle store = onMap(Storehouse).front();
    const Point<int> settlerCell = cellOf(single), hutCell = cellOf(hut), storeCell = cellOf(store);
    const std::map<uint16_t, int> stockBefore = goodsOf(store);
    const int capacity = readField(session().getRecordData(database().getParent(store, relations().Property2Unit)),
                                   Fields::UnitProperties::StoreCapacity);
    const Point2 settlerAt = screenPoint(single), hutAt = screenPoint(hut), storeAt = screenPoint(store);
    for (Point2 p : {settlerAt, storeAt})
        ASSERT_TRUE(clear(p)) << p.x << "," << p.y;

    startEditor();
    const std::string started = shot("started");

    // Controls below: the centres of the description's rectangles, moved by `Dialog`.
    click(settlerAt.x, settlerAt.y);
    const std::string settler = waitForChange("settler", started, "280x260+10+30");
    // "verheiratet" {110 76 90 22}, then the third row of "kinder" {210 92 60 44}, rows 13 high: "2".
    click(Dialog.x + 155, Dialog.y + 87);
    click(Dialog.x + 240, Dialog.y + 92 + 2 * 13 + 6);
    const std::string married = waitForChange("married", settler, "180x70+110+70");
    // "wohnhaus_set" {110 176 80 22}, then the hut on the map.
    click(Dialog.x + 150, Dialog.y + 187);
    click(hutAt.x, hutAt.y);
    shot("dwelling");
    // The storehouse; the first row of "alle" {156 124 130 80}, then "l10" {12 210 60 22} twice.
    click(storeAt.x, storeAt.y);
    const std::string building = waitForChange("storehouse", married, "280x260+10+30");
    click(Dialog.x + 220, Dialog.y + 124 + 6);
    click(Dialog.x + 42, Dialog.y + 221, 0.5);
    click(Dialog.x + 42, Dialog.y + 221);
    waitForChange("added", building, "130x80+12+124");
    ASSERT_TRUE(quickSave()) << log().substr(0, 3000);
    shot("saved");
    stopEditor();
    EXPECT_EQ(log().find("AddressSanitizer"), std::string::npos) << log();

    load(mission);
    const RecordHandle head = unitAt(Settler, settlerCell);
    ASSERT_NE(head, 0u) << "the settler stays on its cell";
    const RecordHandle family = database().getParent(head, relations().family2unit);
    ASSERT_NE(family, 0u);
    // The order is the loader's: it marries the spouse in last.
    std::multiset<uint16_t> members;
    for (RecordHandle m = database().firstChild(family, relations().family2unit); m;
         m = database().nextChild(m, relations().family2unit))
        members.insert(typeOf(m));
    EXPECT_EQ(members, (std::multiset<uint16_t>{Settler, Spouse, Daughter, Son}));
    EXPECT_EQ(database().firstChild(family, relations().family2unit), head);
    const RecordHandle dwelling = database().getParent(family, relations().dwelling2family);
    ASSERT_NE(dwelling, 0u) << "the family has a dwelling";
    EXPECT_EQ(typeOf(dwelling), Hut);
    EXPECT_EQ(cellOf(dwelling).x, hutCell.x);
    EXPECT_EQ(cellOf(dwelling).y, hutCell.y);

    const RecordHandle saved = unitAt(Storehouse, storeCell);
    ASSERT_NE(saved, 0u);
    const std::map<uint16_t, int> stockAfter = goodsOf(saved);
    int changed = 0;
    for (const auto& [good, amount] : stockAfter) {
        const int was = stockBefore.count(good) ? stockBefore.at(good) : 0;
        if (amount == was)
            continue;
        ++changed;
        EXPECT_EQ(amount, std::min(was + 20, capacity)) << "good " << good;
    }
    EXPECT_EQ(changed, 1) << "one good raised";
}

} // namespace
