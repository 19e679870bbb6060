// "check-map" on the editor's session: surplus solid entries of one cell are
// removed with their objects; characters, the preview object and ids naming
// nothing are left alone.
#include "fixtures/StartedEditorSession.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CheckMap : StartedEditorSession {
    void SetUp() override
    {
        StartedEditorSession::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(session->newPlayer(4, 100, "North", false, 1, 0, false), 0u);
    }
    ObjectId make(const char* name, Point<int> at)
    {
        const RecordHandle unit = session->newUnit(4, session->findByNameIndex(name), at, 1, 0);
        EXPECT_NE(unit, 0u) << name;
        return session->getUnitsObjectId(unit);
    }
    // One more entry of the object at the end of its home cell's list.
    void linkAgain(ObjectId id)
    {
        ObjectEntry* entry = session->mapStore.getObject(id);
        ASSERT_NE(entry, nullptr);
        entry->flags &= ~ObjectFlags::OnMap;
        session->mapStore.insertObject(id);
    }
    int entriesOf(ObjectId id, Point<int> cell) const
    {
        const MapStore& map = session->mapStore;
        int n = 0;
        for (uint32_t link = map.getCellValue(cell); !(link & MapStore::ListEnd); link = map.getLink(link).next)
            n += map.getLink(link).objectId == id;
        return n;
    }
    std::string check()
    {
        testing::internal::CaptureStderr();
        EXPECT_EQ(executeCommand("check-map()"), "");
        return testing::internal::GetCapturedStderr();
    }
    bool destroyed(ObjectId id) const
    {
        const ObjectEntry* entry = session->mapStore.getObject(id);
        return !entry || (entry->flags & ObjectFlags::Destroyed);
    }
};

TEST_F(CheckMap, a_building_linked_twice_or_three_times_into_its_cell_is_removed)
{
    struct Case {
        int extraLinks;
        const char* timesLine;
        const char* closing;
    };
    const Case cases[] = {
        {1, nullptr, "CheckMap: Some Errors occured, 1 bad Objects were removed\n"},
        {2, "is 2 times in map\n.", "CheckMap: Some Errors occured, 2 bad Objects were removed\n"},
    };
    int x = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extraLinks);
        const ObjectId hut = make("Hut1", {x, 20});
        const ObjectId neighbour = make("Hut1", {x + 10, 20});
        x += 30;
        for (int i = 0; i < c.extraLinks; ++i)
            linkAgain(hut);
        const std::string log = check();
        const std::string removing = "CheckMap: Removing bad Object (" + std::to_string(int32_t(hut)) + ", Hut1)\n.";
        EXPECT_EQ(occurrences(log, removing), 1u) << log;
        EXPECT_EQ(occurrences(log, "CheckMap: Removing"), 1u) << log;
        EXPECT_EQ(occurrences(log, "CheckMap: Bad Object"), c.timesLine ? 1u : 0u) << log;
        if (c.timesLine) {
            const std::string times = "CheckMap: Bad Object (" + std::to_string(int32_t(hut)) + ", Hut1) " + c.timesLine;
            EXPECT_EQ(occurrences(log, times), 1u) << log;
        }
        EXPECT_EQ(occurrences(log, c.closing), 1u) << log;
        EXPECT_TRUE(destroyed(hut));
        EXPECT_FALSE(destroyed(neighbour));
    }
}

TEST_F(CheckMap, of_two_buildings_in_one_cell_the_later_entry_goes)
{
    const ObjectId first = make("Hut1", {40, 40});
    // A new building clears its own site, so the second one moves in after it is made.
    const ObjectId second = make("Hut1", {46, 40});
    session->moveUnitOnMap(second, {40, 40});
    // Each placement goes to the front of the cell lists: the first building is the later entry.
    const std::string log = check();
    EXPECT_EQ(occurrences(log, "CheckMap: Removing bad Object (" + std::to_string(int32_t(first)) + ", Hut1)\n."), 1u)
        << log;
    EXPECT_EQ(occurrences(log, "1 bad Objects were removed"), 1u) << log;
    EXPECT_TRUE(destroyed(first));
    EXPECT_FALSE(destroyed(second));
}

TEST_F(CheckMap, characters_the_preview_object_and_ids_naming_nothing_are_never_counted)
{
    const Point<int> cell{60, 60};
    const ObjectId hut = make("Hut1", cell);
    const ObjectId settler = make("Settler1", cell);
    const ObjectId other = make("Settler1", cell);
    linkAgain(settler);
    // The preview object shows a building's look; it is still not counted.
    ASSERT_NE(placingMarker.objectId, 0u);
    ObjectEntry* preview = session->mapStore.getObject(placingMarker.objectId);
    ASSERT_NE(preview, nullptr);
    preview->x = uint16_t(cell.x);
    preview->y = uint16_t(cell.y);
    preview->flags |= OBJECT_FLAG_STRUCTURE;
    linkAgain(placingMarker.objectId);
    // An entry whose id no longer names an object.
    session->mapStore.deleteObject(other);
    ASSERT_EQ(session->mapStore.getObject(other), nullptr);

    const std::string log = check();
    EXPECT_EQ(log, "CheckMap: Error in 60 60, NULL in map.\n");
    EXPECT_EQ(entriesOf(other, cell), 1) << "logged and kept";
    EXPECT_EQ(entriesOf(settler, cell), 2);
    EXPECT_EQ(entriesOf(placingMarker.objectId, cell), 1);
    EXPECT_EQ(entriesOf(hut, cell), 1);
    EXPECT_FALSE(destroyed(hut));
    EXPECT_FALSE(destroyed(settler));
}

} // namespace
