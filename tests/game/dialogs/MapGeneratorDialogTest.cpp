// The map generator dialog on the editor the start lines bring up: its labels,
// its list, the random sliders, both ways of closing and the generate button.
#include "game/dialogs/EIGMap.h"

#include "fixtures/StartedEditor.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/random/CRandom.h"
#include "functional/render/Renderdriver.h"
#include "game/core/CommandMap.h"
#include "game/core/ConsoleFlags.h"
#include "game/editor/EditorStatusBar.h"
#include "game/editor/tools/altitude/AltitudeSettings.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMenuBar.h"
#include "game/gfx/MapMgr.h"
#include "game/map/MapStore.h"
#include "game/map/ObjectEntry.h"
#include "game/mapview/IGMapView.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGNodeProgressBar.h"
#include "game/ui/IGSlider.h"
#include "game/ui/IGViewEnvironment.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the generation shows and runs, in order: "p<n>" for a frame presented
// with the progress bar at n, and the names of the map commands it runs.
std::vector<std::string> generationEvents;

// The last test installs this as the painter's driver. It creates no surfaces, and for each
// presented frame it logs the status bar's progress, or -1 without a status bar. It writes into
// generationEvents, as the command functions below do, so frames and commands land in one
// sequence.
struct PresentRecorder : Renderdriver {
    RenderSurface* createSurface(int32_t, int32_t, int32_t) override { return nullptr; }
    void performSwap() override
    {
        const IGNodeProgressBar* bar = editorEnvironment && editorEnvironment->statusBar
            ? editorEnvironment->statusBar->progressBar
            : nullptr;
        generationEvents.push_back("p" + std::to_string(bar ? bar->progress : -1));
    }
};

// Registered under "check-map" in the command map for one test. It ignores its arguments, records
// its name and returns an empty string.
std::string recordCheckMap(std::vector<std::string>&)
{
    generationEvents.push_back("check-map");
    return {};
}

// The same for "validate-map", which the generate runs only when flagAutoValidate is set.
std::string recordValidateMap(std::vector<std::string>&)
{
    generationEvents.push_back("validate-map");
    return {};
}

// The dialog opens from the globals mapGeneratorSettings, altitudeToolSettings and
// mapGeneratorRect and writes them back on closing. Resetting them before and after each test
// keeps one test's closings out of the next.
struct MapGenerator : StartedEditorState {
    void SetUp() override
    {
        StartedEditorState::SetUp();
        mapGeneratorSettings = MapGeneratorSettings{};
        altitudeToolSettings = AltitudeToolSettings{};
        mapGeneratorRect = Rect{100, 100, 300, 400};
    }
    void TearDown() override
    {
        mapGeneratorSettings = MapGeneratorSettings{};
        altitudeToolSettings = AltitudeToolSettings{};
        mapGeneratorRect = Rect{100, 100, 300, 400};
        StartedEditorState::TearDown();
    }
    EIGMap* open()
    {
        EIGMap* dialog = openMapGenerator();
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    IGSlider* slider(EIGMap* d, int32_t id) { return dynamic_cast<IGSlider*>(d->dialogRoot->childFromID(id)); }
    std::string label(EIGMap* d, int32_t id) { return dynamic_cast<IGCaptionView*>(d->dialogRoot->childFromID(id))->caption; }
    IGListBox* sizes(EIGMap* d) { return dynamic_cast<IGListBox*>(d->dialogRoot->childFromID(EIGMap::MapSizeId)); }
    void move(EIGMap* d, int32_t id, int32_t value)
    {
        // The value goes both onto the slider and into the upper 16 bits of the notify code: 60 is
        // sent as 60 << 16 = 0x3C0000.
        slider(d, id)->value = value;
        d->onNotify(slider(d, id), value << 16);
    }
    std::vector<std::string> labels(EIGMap* d)
    {
        std::vector<std::string> out;
        for (int32_t id : {EIGMap::LandSeaOutId, EIGMap::GrassOutId, EIGMap::DesertOutId, EIGMap::SwampOutId,
                           EIGMap::ResourcesOutId, EIGMap::MaxGradOutId})
            out.push_back(label(d, id));
        return out;
    }
};

TEST_F(MapGenerator, first_opening_shows_the_remembered_values_as_percentages)
{
    EIGMap* d = open();
    // Labels use a decimal comma and one digit. Grass, desert and swamp read 50, 30 and 20 out of
    // their sum of 100.
    EXPECT_EQ(labels(d), (std::vector<std::string>{"25,0 %", "50,0 %", "30,0 %", "20,0 %", "50,0 %", "50,0 %"}));
    EXPECT_EQ(d->caption, "Random map");
    EXPECT_EQ(d->mapSizes, (std::vector<uint16_t>{32, 64, 96, 128, 156, 192, 256}));
    EXPECT_EQ(d->sizeStore->getItemText(4), "156 x 156");
    EXPECT_EQ(slider(d, EIGMap::ResourcesId)->max, 2000);
    EXPECT_EQ(slider(d, EIGMap::MaxGradId)->pageStep, 20);
    delete d;
}

TEST_F(MapGenerator, shares_are_relative_to_the_sum_and_decide_the_kind_of_map)
{
    EIGMap* d = open();
    // Each share is the slider's value over the sum of the three. For example, 2, 1 and 0 give
    // 66,6, 33,3 and 0,0, cut rather than rounded, and three zeros count as thirds. mixedTerrain
    // is off with only swamp, and off with landsea at 100.
    const struct {
        int32_t landsea, grass, desert, swamp;
        const char *g, *de, *s;
        bool mixed;
    } cases[] = {
        {25, 0, 0, 0, "33,3 %", "33,3 %", "33,3 %", true},
        {25, 2, 1, 0, "66,6 %", "33,3 %", "0,0 %", true},
        {25, 0, 0, 7, "0,0 %", "0,0 %", "100,0 %", false},
        {100, 50, 30, 20, "50,0 %", "30,0 %", "20,0 %", false},
    };
    for (const auto& c : cases) {
        move(d, EIGMap::GrassId, c.grass);
        move(d, EIGMap::DesertId, c.desert);
        move(d, EIGMap::SwampId, c.swamp);
        move(d, EIGMap::LandSeaId, c.landsea);
        EXPECT_EQ(label(d, EIGMap::GrassOutId), c.g);
        EXPECT_EQ(label(d, EIGMap::DesertOutId), c.de);
        EXPECT_EQ(label(d, EIGMap::SwampOutId), c.s);
        EXPECT_EQ(d->mixedTerrain, c.mixed) << c.landsea << " " << c.grass << " " << c.desert << " " << c.swamp;
    }
    move(d, EIGMap::MaxGradId, 1);
    // Resources shows value / 20 and the gradient value / 2, with the last digit cut: 1999 / 20 =
    // 99,95 shows as 99,9, and 1 / 2 shows as 0,5.
    move(d, EIGMap::ResourcesId, 1999);
    EXPECT_EQ(label(d, EIGMap::MaxGradOutId), "0,5 %");
    EXPECT_EQ(label(d, EIGMap::ResourcesOutId), "99,9 %");
    delete d;
}

TEST_F(MapGenerator, random_never_reaches_a_maximum_and_buttons_act_only_on_a_click)
{
    EIGMap* d = open();
    IGViewBase* random = d->dialogRoot->childFromID(EIGMap::RandomId);
    ASSERT_NE(random, nullptr);
    // Seeded so the 200 draws are the same on every run.
    crtSrand(3);
    const std::vector<std::string> before = labels(d);
    // Codes 1 and 3 on the random button change nothing. Only code 2, a click, draws new values.
    d->onNotify(random, 1);
    d->onNotify(random, 3);
    EXPECT_EQ(labels(d), before);
    for (int n = 0; n < 200; ++n) {
        d->onNotify(random, 2);
        for (int32_t id : {EIGMap::LandSeaId, EIGMap::GrassId, EIGMap::DesertId, EIGMap::SwampId, EIGMap::ResourcesId,
                           EIGMap::MaxGradId}) {
            // Each drawn value must stay in [min, max), so a value equal to the maximum fails.
            ASSERT_LT(slider(d, id)->value, slider(d, id)->max) << id;
            ASSERT_GE(slider(d, id)->value, slider(d, id)->min) << id;
        }
    }
    delete d;
}

TEST_F(MapGenerator, the_list_opens_on_the_current_width_or_the_first_size)
{
    session->mapStore.setSize(128, 128);
    EIGMap* d = open();
    // The selection is the row of the map's width in mapSizes, so 128 is row 3. 100 is in no row,
    // and the list falls back to row 0.
    EXPECT_EQ(sizes(d)->getSelection(), 3);
    delete d;
    session->mapStore.setSize(100, 100);
    d = open();
    EXPECT_EQ(sizes(d)->getSelection(), 0);
    delete d;
}

TEST_F(MapGenerator, both_closings_keep_the_sliders_and_the_place_and_share_the_gradient)
{
    // The gradient slider shares altitudeToolSettings.maxDiff with the altitude tool: 40 set there
    // opens the slider at 40, and the 150 moved here is written back on closing.
    altitudeToolSettings.maxDiff = 40;
    EIGMap* d = open();
    EXPECT_EQ(slider(d, EIGMap::MaxGradId)->value, 40);
    move(d, EIGMap::LandSeaId, 60);
    move(d, EIGMap::ResourcesId, 700);
    move(d, EIGMap::MaxGradId, 150);
    // The dialog is moved to x 130 to check that closing stores its rect and the next opening
    // reuses it.
    d->rect.x = 130;
    d->onNotify(d->dialogRoot->childFromID(EIGMap::CloseId), 2);
    EXPECT_EQ(mapGeneratorSettings.landsea, 60);
    EXPECT_EQ(mapGeneratorSettings.resources, 700);
    EXPECT_EQ(altitudeToolSettings.maxDiff, 150);
    EXPECT_EQ(mapGeneratorRect, (Rect{130, 100, 300, 400}));

    // The title bar's close button stores the same way.
    d = open();
    EXPECT_EQ(d->rect.x, 130);
    EXPECT_EQ(slider(d, EIGMap::LandSeaId)->value, 60);
    move(d, EIGMap::SwampId, 9);
    IGViewEnvironment* env = currentEnvironment;
    ASSERT_NE(env, nullptr);
    // A mouse click 5 pixels inside closeRect, which is offset by the dialog's rect. It stores
    // swamp 9, as the close button does, and takes the dialog out of the environment, so this test
    // doesn't delete it.
    env->postMove({d->rect.x + d->closeRect.x + 5, d->rect.y + d->closeRect.y + 5});
    env->postPress(platform::keys::MouseLeft);
    env->postRelease(platform::keys::MouseLeft);
    EXPECT_EQ(mapGeneratorSettings.swamp, 9);
    EXPECT_EQ(env->childFromID(EIGMap::Id), nullptr);
}

TEST_F(MapGenerator, generate_keeps_the_players_sizes_the_map_and_centres_the_view)
{
    EIGMap* d = open();
    // Row 4 is size 156. The player count must survive the generate, and the scroll values pinned
    // below are the ones the view gets on a 156 map.
    sizes(d)->setSelection(4);
    const int32_t players = state->playerCount;
    d->onNotify(d->dialogRoot->childFromID(EIGMap::GenerateId), 2);
    EXPECT_EQ(session->mapStore.getWidth(), 156u);
    EXPECT_EQ(session->mapStore.getHeight(), 156u);
    EXPECT_EQ(d->chosenSize, 156);
    EXPECT_EQ(state->playerCount, players);
    IGMapView* view = editorEnvironment->mapView();
    ASSERT_NE(view, nullptr);
    EXPECT_FLOAT_EQ(view->scrollPosition[0], 16384.0f);
    EXPECT_FLOAT_EQ(view->scrollPosition[1], 4992.0f);
    delete d;
}

// The whole "generate" on a seed: terrain words, then every object's id, type
// and cell in the cells' order, folded into one FNV-1a digest. The value was
// taken from the code before its water plane, tile pass and scattering were
// made faster; they draw the same random numbers and make the same map. Since
// trees, rocks and animals mark their cells, the scattering passes over cells
// one holds, so the map check after it removes nothing.
TEST_F(MapGenerator, a_seeded_generate_at_256_makes_the_map_it_always_made)
{
    // Row 6 is size 256. Both random sources are fixed: crtSrand seeds the generator, and unitSeed
    // sets what new units reseed from.
    EIGMap* d = open();
    sizes(d)->setSelection(6);
    move(d, EIGMap::ResourcesId, 1000);
    move(d, EIGMap::MaxGradId, 40);
    crtSrand(58);
    // Each new unit reseeds the generator from this count, set from the clock.
    session->unitSeed = 58;
    testing::internal::CaptureStderr();
    d->onNotify(d->dialogRoot->childFromID(EIGMap::GenerateId), 2);
    const std::string log = testing::internal::GetCapturedStderr();
    // Any stderr text naming CheckMap fails the test.
    EXPECT_EQ(log.find("CheckMap"), std::string::npos) << log;
    MapStore& map = session->mapStore;
    ASSERT_EQ(map.getWidth(), 256u);
    // FNV-1a 64 with its standard offset basis and prime. fold feeds each value's four bytes, low
    // byte first.
    uint64_t digest = 0xcbf29ce484222325ull;
    auto fold = [&](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            digest = (digest ^ ((value >> (8 * i)) & 0xFF)) * 0x100000001b3ull;
    };
    size_t objects = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            fold(map.getTerrainAt({x, y}));
            // Each cell's objects form a chain that starts at getCellValue and follows next until
            // a link reaches ListEnd or beyond.
            for (uint32_t link = map.getCellValue({x, y}); link < MapStore::ListEnd; link = map.getLink(link).next) {
                const ObjectId id = map.getLink(link).objectId;
                const ObjectEntry* entry = map.getObject(id);
                ASSERT_NE(entry, nullptr);
                fold(id);
                fold(entry->typeId);
                // x takes the low 16 bits and y the high 16 bits, so one fold covers the object's
                // cell.
                fold(uint32_t(entry->x) | uint32_t(entry->y) << 16);
                ++objects;
            }
        }
    // The count is of links met in the walk, cell by cell, which is not necessarily the number of
    // distinct objects.
    EXPECT_EQ(objects, 1345u);
    EXPECT_EQ(digest, 0xf5b3ae5347bf199eull) << std::hex << digest << std::dec << " over " << objects << " object links";
    delete d;
}

TEST_F(MapGenerator, without_a_selected_size_generate_keeps_the_current_one)
{
    session->mapStore.setSize(64, 64);
    // A document of that size as made, so that Generate replaces it without a question.
    state->markDocumentStored();
    EIGMap* d = open();
    // Selection -1 is no row, so the generate keeps the current width of 64, which chosenSize then
    // reports.
    sizes(d)->setSelection(-1);
    ASSERT_EQ(sizes(d)->getSelection(), -1);
    move(d, EIGMap::LandSeaId, 100);
    d->onNotify(d->dialogRoot->childFromID(EIGMap::GenerateId), 2);
    EXPECT_EQ(session->mapStore.getWidth(), 64u);
    EXPECT_EQ(d->chosenSize, 64);
    // "landsea" at 100 makes the whole map water.
    for (int y = 0; y < 64; y += 7)
        for (int x = 0; x < 64; x += 7)
            ASSERT_EQ(session->mapMgr->terrainTypes[terrainType(session->mapStore.getTerrainAt({x, y}))].classValue, 0u);
    delete d;
}

TEST_F(MapGenerator, generated_weights_follow_the_sea_share_and_thirds_of_the_sliders)
{
    EIGMap* d = open();
    sizes(d)->setSelection(0);
    const struct {
        int32_t landsea, grass, desert, swamp;
        const char* logged;
    } cases[] = {
        // land share 100 - L held to 1..98; water = (k + g + w) * (100 - e) / e
        {0, 2, 30, 30, "0 water\n\t\t10 desert\n\t\t0 grass\n\t\t10 swamp"},
        {99, 30, 30, 30, "2970 water\n\t\t10 desert\n\t\t10 grass\n\t\t10 swamp"},
        {50, 1, 2, 0, "0 water\n\t\t0 desert\n\t\t0 grass\n\t\t0 swamp"},
    };
    // Each weight is its slider / 3, with the remainder dropped. At landsea 99 with 30, 30, 30,
    // the land share is 1, so water = 30 * 99 / 1 = 2970. At landsea 0 with 2, 30, 30, land is
    // held to 98 and water = 20 * 2 / 98 = 0. With 1, 2, 0 every weight is 0.
    for (const auto& c : cases) {
        move(d, EIGMap::GrassId, c.grass);
        move(d, EIGMap::DesertId, c.desert);
        move(d, EIGMap::SwampId, c.swamp);
        move(d, EIGMap::LandSeaId, c.landsea);
        ASSERT_TRUE(d->mixedTerrain);
        testing::internal::CaptureStderr();
        d->onNotify(d->dialogRoot->childFromID(EIGMap::GenerateId), 2);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log.substr(0, 400);
    }
    delete d;
}

TEST_F(MapGenerator, a_mixed_map_presents_steps_1_6_7_8_and_q_then_checks_and_validates_when_asked)
{
    ASSERT_NE(thePainterEnvironment, nullptr);
    PresentRecorder recorder;
    Renderdriver* const driver = thePainterEnvironment->driver;
    // The driver, the command map and the validate flag are swapped in here and put back at the
    // end.
    thePainterEnvironment->driver = &recorder;
    CommandMap& commands = theCommandMap();
    const CommandMap saved = commands;
    commands["check-map"] = recordCheckMap;
    commands["validate-map"] = recordValidateMap;
    const bool autoValidate = flagAutoValidate;
    EIGMap* d = open();
    ASSERT_TRUE(d->mixedTerrain);
    // q = 11 * size / 288 + 8, where the scattering takes over up to 20.
    const struct {
        int32_t row;
        int q;
        bool validate;
    } cases[] = {{0, 9, true}, {3, 12, false}, {6, 17, true}};
    // Rows 0, 3 and 6 are sizes 32, 128 and 256. In integer division q = 11 * 32 / 288 + 8 = 9, 11
    // * 128 / 288 + 8 = 12, and 11 * 256 / 288 + 8 = 17.
    for (const auto& c : cases) {
        sizes(d)->setSelection(c.row);
        flagAutoValidate = c.validate;
        generationEvents.clear();
        d->onNotify(d->dialogRoot->childFromID(EIGMap::GenerateId), 2);
        const std::vector<std::string> events = generationEvents;
        // The first frame shows the bar as it was; then the steps.
        ASSERT_GE(events.size(), 7u) << "row " << c.row;
        // events[0] is the opening frame. The next five frames are steps 1, 6, 7, 8 and q.
        const std::vector<std::string> steps(events.begin() + 1, events.begin() + 6);
        EXPECT_EQ(steps, (std::vector<std::string>{"p1", "p6", "p7", "p8", "p" + std::to_string(c.q)})) << "row " << c.row;
        // The scattering counts on from q, one frame per step, and never past 20.
        size_t at = 6;
        int last = c.q;
        for (; at < events.size() && events[at][0] == 'p'; ++at) {
            const int value = std::stoi(events[at].substr(1));
            EXPECT_EQ(value, last + 1) << "row " << c.row;
            last = value;
        }
        // Counting on from q must reach 19 or 20 and go no further.
        EXPECT_GE(last, 19) << "row " << c.row;
        EXPECT_LE(last, 20) << "row " << c.row;
        std::vector<std::string> ran(events.begin() + long(at), events.end());
        // After the frames only commands remain. With flagAutoValidate set they are check-map,
        // validate-map, check-map; without it, check-map twice.
        const std::vector<std::string> expected = c.validate
            ? std::vector<std::string>{"check-map", "validate-map", "check-map"}
            : std::vector<std::string>{"check-map", "check-map"};
        EXPECT_EQ(ran, expected) << "row " << c.row;
    }
    delete d;
    // Restored in the reverse order of saving, so later tests see the flag, commands and driver
    // they started with.
    flagAutoValidate = autoValidate;
    commands = saved;
    thePainterEnvironment->driver = driver;
}

} // namespace
