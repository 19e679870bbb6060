// The map information dialog and its map picture on the started editor.
#include "DocumentDialogRig.h"

#include "functional/fs/StringTable.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/Vertex.h"
#include "game/dialogs/MapImageView.h"
#include "game/dialogs/MapInfoViewDialog.h"
#include "game/session/RecordFields.h"
#include "game/state/EIGMapView.h"
#include "game/ui/FontCache.h"

#include "fixtures/RecordingDriver.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Fixture over the document dialog rig. The dialog is opened through F9 or the rig's opener, found
// by its id, read through its caption controls and closed through its control 200. Sample
// properties records are found by unit class for the counting test.
struct MapInfo : DocumentDialogRig {
    void TearDown() override
    {
        // Puts back the player count that some tests raise, before the rig's own teardown runs.
        state->playerCount = 0;
        DocumentDialogRig::TearDown();
    }
    // The key code F1 + 8 is pressed as F9, at point (0, 0) of the root view.
    void pressF9() { root()->onPress({0, 0}, platform::keys::F1 + 8); }
    MapInfoViewDialog* open() const { return dialog<MapInfoViewDialog>(MAP_INFO_DIALOG_ID); }
    std::string caption(int32_t id) const
    {
        // A missing control, or one that is not a caption view, gives "(missing)", so a failed
        // comparison prints a readable value instead of reading through a null pointer.
        auto* control = dynamic_cast<IGCaptionView*>(open()->dialogRoot->childFromID(id));
        return control ? control->caption : "(missing)";
    }
    void quit() { click(open()->dialogRoot->childFromID(200)); }
    // A properties record of the sample data with that class.
    RecordHandle propertiesOfClass(uint8_t unitClass) const
    {
        DataBase& db = *session->database;
        const uint32_t table = session->tables.UnitProperties;
        // Walks the UnitProperties table from its first record and returns the first whose
        // UnitClass field matches; 0 means no such record, which callers assert against.
        for (RecordHandle p = db.firstRecord(table); p; p = db.nextRecord(table, p))
            if (readField(db.getRecordData(p), Fields::UnitProperties::UnitClass) == unitClass)
                return p;
        return 0;
    }
};

TEST_F(MapInfo, counts_characters_and_buildings_of_every_owner_and_nothing_else)
{
    // Starting at -1 shows up any output countUnits leaves unwritten, since the counts after the
    // new units are compared to these.
    int32_t characters = -1, buildings = -1;
    MapInfoViewDialog::countUnits(session, characters, buildings);
    const int32_t charactersBefore = characters, buildingsBefore = buildings;
    DataBase& db = *session->database;
    for (uint8_t unitClass : {Fields::UnitClasses::Person, Fields::UnitClasses::Building,
                              Fields::UnitClasses::Building, Fields::UnitClasses::NaturalObject}) {
        const RecordHandle properties = propertiesOfClass(unitClass);
        ASSERT_NE(properties, 0u) << int(unitClass);
        // Each new Units record gets its class only through this link from a properties record;
        // the two Building entries should add two buildings, and the NaturalObject one should add
        // to neither count.
        ASSERT_TRUE(db.link(session->relations.Property2Unit, properties, db.newRecord(session->tables.Units)));
    }
    db.newRecord(session->tables.Units);  // without properties: no category
    MapInfoViewDialog::countUnits(session, characters, buildings);
    // Of the five new units, only the Person one and the two Building ones are counted.
    EXPECT_EQ(characters, charactersBefore + 1);
    EXPECT_EQ(buildings, buildingsBefore + 2);

    openMapInfoViewDialog();
    ASSERT_NE(open(), nullptr);
    // Controls 400 and 500 show a table string, one space, then the count taken above.
    EXPECT_EQ(caption(400), std::string(loadTableString(41102)) + " " + std::to_string(characters));
    EXPECT_EQ(caption(500), std::string(loadTableString(41117)) + " " + std::to_string(buildings));
    quit();
}

TEST_F(MapInfo, shows_size_players_and_the_document_kind)
{
    const struct {
        int32_t kind;
        unsigned suffix;
    } kinds[] = {{667, 40011}, {666, 41552}, {700, 0}};
    for (const auto& k : kinds) {
        state->documentKind = k.kind;
        openMapInfoViewDialog();
        ASSERT_NE(open(), nullptr);
        std::string expected = loadTableString(11209);
        expected += k.suffix ? loadTableString(k.suffix) : "";
        EXPECT_EQ(caption(600), expected);
        // Control 100 reads "<string>: <width>x<height>" from the session's map store.
        EXPECT_EQ(caption(100), std::string(loadTableString(41112)) + ": " +
                                    std::to_string(session->mapStore.getWidth()) + "x" +
                                    std::to_string(session->mapStore.getHeight()));
        EXPECT_EQ(open()->rect, (Rect{246, 159, 532, 450}));
        // The bars are inactive while the dialog is open and active again after quit.
        EXPECT_FALSE(barsActive());
        quit();
        EXPECT_TRUE(barsActive());
    }
    // The loop leaves kind 700 behind, so 666 is set back for what follows.
    state->documentKind = 666;
}

TEST_F(MapInfo, f9_opens_one_dialog_and_quit_lets_the_next_show_fresh_values)
{
    pressF9();
    MapInfoViewDialog* first = open();
    ASSERT_NE(first, nullptr);
    // The static instance points at the open dialog while it is up.
    EXPECT_EQ(MapInfoViewDialog::instance, first);
    EXPECT_EQ(caption(101), std::string(loadTableString(41103)) + ": 0");
    state->playerCount = 2;
    pressF9();
    EXPECT_EQ(open(), first);
    // A second F9 keeps the dialog already open: its player line still shows 0 after the count
    // became 2.
    EXPECT_EQ(caption(101), std::string(loadTableString(41103)) + ": 0") << "the open dialog is not rebuilt";
    int dialogs = 0;
    // Counts the dialogs among the root view's children, to show that F9 added none.
    for (IGViewBase* child = root()->firstChild; child; child = child->next)
        dialogs += dynamic_cast<MapInfoViewDialog*>(child) ? 1 : 0;
    EXPECT_EQ(dialogs, 1);
    quit();
    // Quit clears the instance, so the next F9 builds a new dialog that reads the count of 2.
    EXPECT_EQ(MapInfoViewDialog::instance, nullptr);
    pressF9();
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(caption(101), std::string(loadTableString(41103)) + ": 2");
    // Deleted with its parent, not through "quit": F9 must still open the next.
    delete open();
    EXPECT_EQ(MapInfoViewDialog::instance, nullptr);
    pressF9();
    EXPECT_NE(open(), nullptr);
    quit();
}

TEST_F(MapInfo, a_description_without_quit_opens_nothing)
{
    mountFolder();
    // The description holds one StaticText control and no control named quit; its record ends with
    // an empty line.
    TempFolder::write(folder.file("infoview.dlg"), "Control-Type: StaticText\r\nControl-ID: mapsize\r\n\r\n");
    testing::internal::CaptureStderr();
    pressF9();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(MapInfoViewDialog::instance, nullptr);
    // The failure goes to stderr, naming the file and the missing control, and the bars stay
    // active because no dialog opened.
    EXPECT_NE(log.find("infoview.dlg lacks the control \"quit\""), std::string::npos) << log;
    EXPECT_TRUE(barsActive());
}

TEST_F(MapInfo, the_picture_keeps_the_high_nibble_of_each_channel)
{
    // Each channel keeps its high four bits in ARGB order: 0xFF204060 gives F, 2, 4, 6, that is
    // 0xF246, and 0x0F0F0F0F loses every bit.
    EXPECT_EQ(toArgb4444(0xFF204060u), 0xF246);
    EXPECT_EQ(toArgb4444(0x0F0F0F0Fu), 0x0000);
    EXPECT_EQ(toArgb4444(0x80FFEEDDu), 0x8FED);
    openMapInfoViewDialog();
    MapImageView* preview = open()->mapImageView;
    ASSERT_NE(preview, nullptr);
    // The picture is the dialog's child with the id after the dialog's own.
    EXPECT_EQ(preview->id, MAP_INFO_DIALOG_ID + 1);
    EXPECT_EQ(preview->rect, (Rect{10, 160, 512, 256}));
    const int32_t w = int32_t(session->mapStore.getWidth()), h = int32_t(session->mapStore.getHeight());
    // The picture is 2 (w + h) - 2 pixels wide and w + h high; a 128 x 128 map gives 510 x 256,
    // which fits the 512 x 256 view.
    EXPECT_EQ(preview->image.width, 2 * (w + h) - 2);
    EXPECT_EQ(preview->image.height, w + h);
    quit();
}

TEST_F(MapInfo, clicking_and_dragging_the_picture_scrolls_the_map_view)
{
    openMapInfoViewDialog();
    MapImageView* preview = open()->mapImageView;
    ASSERT_NE(preview, nullptr);
    EIGMapView* view = state->getMapView();
    ASSERT_NE(view, nullptr);
    Rect at;
    preview->getAbsolutePosition(at);
    // The pointer is placed 100 right and 50 down inside the picture before any press.
    root()->postMove({at.x + 100, at.y + 50});
    root()->postPress(platform::keys::MouseRight);
    root()->postRelease(platform::keys::MouseRight);
    // Only the left button moves the view, so after the right click the x scroll is not yet 6400.
    EXPECT_NE(view->scrollPosition[0], 6400.0f) << "a right click does nothing";
    root()->postPress(platform::keys::MouseLeft);
    // At this map size the scroll lands at 64 times the offset in the picture: 100 and 50 give
    // 6400 and 3200.
    EXPECT_EQ(view->scrollPosition[0], 6400.0f);
    EXPECT_EQ(view->scrollPosition[1], 3200.0f);
    root()->postDrag({at.x + 120, at.y + 60});
    // Dragging with the left button held keeps scrolling: 120 and 60 give 7680 and 3840.
    EXPECT_EQ(view->scrollPosition[0], 7680.0f);
    EXPECT_EQ(view->scrollPosition[1], 3840.0f);
    root()->postRelease(platform::keys::MouseLeft);
    quit();
}

TEST_F(MapInfo, a_smaller_maps_picture_leads_to_the_cells_it_shows)
{
    // The picture of a 128 x 128 map fills the whole preview: its middle is
    // cell (64, 64), its top corner cell (0, 0), its left corner cell (127, 0).
    const uint32_t width = session->mapStore.getWidth(), height = session->mapStore.getHeight();
    session->mapStore.setSize(128, 128);
    // A bare canvas that only parents the picture; nothing is painted here.
    IGViewEnvironment canvas{{0, 0, 640, 480}};
    auto* preview = new MapImageView(996, &canvas, {0, 0, 512, 256});
    preview->refresh(&session->mapStore);
    // The picture keeps its 128 x 128 image, while the session's own size comes back at once so
    // the rig is left as it was.
    session->mapStore.setSize(width, height);
    // World position of cell (x, y): cell (64, 64) is at (16384, 4096) and cell (127, 0) at (8256,
    // 4064).
    auto cell = [](int x, int y) { return StartPosition{float(64 * (y - x + 256)), float(32 * (x + y))}; };
    float position[2];
    preview->toPosition({256, 128}, position);
    EXPECT_EQ(position[0], cell(64, 64).x);
    EXPECT_EQ(position[1], cell(64, 64).y);
    // The expected points fit picture x = world x / 32 - 256 and picture y = world y / 32; for
    // example (8256, 4064) gives (2, 127).
    EXPECT_EQ(preview->toPreview(cell(64, 64).x, cell(64, 64).y), (Point<int>{256, 128}));
    EXPECT_EQ(preview->toPreview(cell(0, 0).x, cell(0, 0).y), (Point<int>{256, 0}));
    EXPECT_EQ(preview->toPreview(cell(127, 0).x, cell(127, 0).y), (Point<int>{2, 127}));
    // Deleted by hand before the canvas on the stack goes out of scope.
    delete preview;
}

TEST_F(MapInfo, the_picture_marks_the_view_and_numbers_the_start_positions)
{
    // The editor's one drawing context, drawing through a recording driver for this test.
    RecordingDriver driver;
    InGamePainterEnvironment* painter = thePainterEnvironment;
    ASSERT_NE(painter, nullptr);
    // The painter's driver is kept and put back at the end, so later tests draw through it again.
    Renderdriver* previous = painter->driver;
    painter->init(&driver);
    IGViewEnvironment canvas{{0, 0, 640, 480}};
    canvas.setPaintDevice(painter);
    auto* preview = new MapImageView(996, &canvas, {0, 0, 512, 256});
    // The picture reads the map view and the players from the state, and writes the player numbers
    // in this font.
    preview->state = state;
    preview->font = loadFont("albertus_M_10");
    preview->refresh(&session->mapStore);
    const float position[2] = {127.9f, 64.0f};
    state->getMapView()->setScrollPosition(position);
    // Collects the four-vertex primitives whose first vertex has the given colour, and turns each
    // into a rect from its first to its fourth vertex, rounded to whole pixels.
    auto quads = [&](uint32_t colour) {
        std::vector<Rect> out;
        for (const auto& p : driver.primitives)
            if (p.vertices.size() == 4 && p.vertices[0].colour == colour) {
                const TexturedVertex& a = p.vertices[0];
                const TexturedVertex& d = p.vertices[3];
                out.push_back({int32_t(std::lround(a.x)), int32_t(std::lround(a.y)),
                               int32_t(std::lround(d.x - a.x)), int32_t(std::lround(d.y - a.y))});
            }
        return out;
    };
    driver.primitives.clear();
    canvas.repaint();
    const size_t withoutPlayers = driver.primitives.size();
    // With this scroll position exactly one quad of the marker colour is drawn: 10 x 10 at (1, 1).
    const std::vector<Rect> markers = quads(argb4444ToArgb8888(0x1444));
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0], (Rect{1, 1, 10, 10}));
    state->playerCount = 1;
    // One player with a start at the world origin adds primitives for its number on the next
    // repaint.
    state->players[1].startPos = StartPosition{0.0f, 0.0f};
    driver.primitives.clear();
    canvas.repaint();
    EXPECT_GT(driver.primitives.size(), withoutPlayers) << "player 1's number";
    delete preview;
    painter->init(previous);
}

} // namespace
