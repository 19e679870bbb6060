// The real editor in a window on a copy of the sample mission, driven with
// xdotool: the map menu's random map dialog generates a 128 x 128 map and
// scatters new resources; "Save as..." saves it into a new archive through
// the file chooser; a second, smaller map replaces it; "Open mission..." loads
// the saved one back, and a quick save writes it again: both saves hold the
// same map. In another start the settings dialog applies 800 x 600. A PNG of
// every step stays in the build folder under world-setup-screens/, a folder
// per run.
#include "EditorWindow.h"
#include "fixtures/ArchiveFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t HeadTag = makeArchiveTag('h', 'e', 'a', 'd');
constexpr uint32_t ShotTag = makeArchiveTag('s', 'h', 'o', 't');
constexpr uint32_t TerrTag = makeArchiveTag('t', 'e', 'r', 'r');

// Screen places. The menu titles and their entries (20 pixels a row) are
// those the other window runs use. The generator opens at 100, 100: its size
// list at 15, 58 holds rows of 13 pixels; its buttons stand at the right. The
// options dialog (525 x 375) is centred at 250, 197: "Ssave" at 270, 322
// (110 x 26). The chooser's edit line and "ok" are those of the chooser run.
constexpr int FileTitle[] = {59, 17};
constexpr int MissionOptionsRow[] = {109, 94};  // third entry
constexpr int SaveOptionsRow[] = {109, 134};    // fifth entry
constexpr int MapTitle[] = {279, 17};
constexpr int RandomMapRow[] = {329, 74};
constexpr int Size64Row[] = {148, 177};
constexpr int Size128Row[] = {148, 205};
constexpr int GenerateButton[] = {324, 185};
constexpr int NewResourcesButton[] = {324, 215};
constexpr int CloseGeneratorButton[] = {324, 245};
constexpr int ChooserEdit[] = {450, 352};
constexpr int ChooserOk[] = {426, 481};
// Its list (402, 364, 178 x 90, rows of 13 pixels) in name order: sample.ca, world.ca.
constexpr int ChooserSecondRow[] = {430, 384};
constexpr int NoRow[] = {0, 0};
constexpr int OptionsSaveButton[] = {575, 532};
// The save check's boxes, centred at 363, 297 (298 x 172): a notice's OK at
// its lower right, the question's "yes" at its lower left (as in the chooser
// run). Told apart by a few pixels of each: the panel's body and title bar,
// the green of the OK button or of "yes"; the chooser has a darker panel.
constexpr int NoticeOk[] = {628, 449};
constexpr int QuestionYes[] = {428, 413};
const char* const PanelBody = "#313431";
const char* const PanelTitle = "#737573";
const char* const ButtonGreen = "#205420";
const char* const ChooserBody = "#202020";
const char* const ChooserTitle = "#525452";

struct Cell {
    uint8_t type, isle, variant, height;
};

// The cells of a "terr" entry: its size, then per cell the variant and the
// height, each run of one type and isle led by 0xFF, the isle and the type.
std::vector<Cell> decodeCells(const std::string& bytes)
{
    std::vector<Cell> cells;
    auto u32 = [&](size_t at) {
        return at + 4 > bytes.size() ? 0u
                                     : uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
                uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    const uint32_t count = u32(4) * u32(8);
    uint8_t type = 0, isle = 0;
    for (size_t at = 12; cells.size() < count && at + 2 <= bytes.size();) {
        if (uint8_t(bytes[at]) == 0xFF && at + 6 <= bytes.size()) {
            isle = uint8_t(bytes[at + 1]);
            type = uint8_t(bytes[at + 2]);
            at += 4;
        }
        cells.push_back({type, isle, uint8_t(bytes[at]), uint8_t(bytes[at + 1])});
        at += 2;
    }
    return cells;
}

// Every entry of an archive as tag and name.
std::set<std::pair<uint32_t, std::string>> archiveListing(const std::string& path)
{
    std::set<std::pair<uint32_t, std::string>> entries;
    ArchiveSystem* system = nullptr;
    if (!getArchiveSystem(&system))
        return entries;
    Archive* archive = nullptr;
    ArchiveIterator* iterator = nullptr;
    if (system->openArchive(path.c_str(), &archive) && archive->createIterator(&iterator)) {
        for (; !iterator->atEnd(); iterator->next()) {
            uint32_t tag = 0;
            char name[32] = {};
            if (iterator->getTag(&tag) && iterator->getName(name))
                entries.emplace(tag, name);
        }
        iterator->release();
    }
    if (archive)
        archive->release();
    system->release();
    return entries;
}

struct WorldSetupWindow : EditorWindowRun {
    void SetUp() override
    {
        EditorWindowRun::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Only this run's pictures: a step's number may differ from a run
        // before. Each run has a folder, as they run side by side.
        const std::string folder =
            std::string("world-setup-screens/") + testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(std::string(ZK3_BINARY_DIR) + "/" + folder);
        useScreens(folder);
        copySampleMission();
    }
    void at(const int (&place)[2], double settle = 1.0) { click(place[0], place[1], settle); }
    // The generator on the size row, "Generate", and the scattering's report.
    void generate(const int (&sizeRow)[2], const std::string& name)
    {
        const int before = logCount("Gesetzte Resourcen");
        at(MapTitle);
        at(RandomMapRow, 1.5);
        at(sizeRow);
        shot(name + "-generator");
        at(GenerateButton, 0.5);
        ASSERT_TRUE(waitForLog("Gesetzte Resourcen", 90, before + 1)) << log().substr(0, 2000);
    }
    bool chooserShown() { return pixelIs(380, 455, ChooserBody) && pixelIs(500, 305, ChooserTitle); }
    // A document that fails the save check (a generated map has no kings nor
    // palaces) shows notices, then asks whether to save anyway: the notices
    // are closed and the question answered yes. True once `done` holds or the
    // question was answered; false after `seconds` (times the load).
    template <typename Done> bool passSaveCheck(const std::string& name, Done done, int seconds = 30)
    {
        for (Tries tries(seconds * 2, seconds); tries.another();) {
            if (done())
                return true;
            if (pixelIs(380, 455, PanelBody) && pixelIs(500, 305, PanelTitle)) {
                if (pixelIs(612, 440, ButtonGreen)) {
                    shot(name + "-notice");
                    at(NoticeOk);
                    continue;
                }
                if (pixelIs(410, 406, ButtonGreen)) {
                    shot(name + "-question");
                    at(QuestionYes);
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        return false;
    }
    // The chooser: a new name typed into its edit line, or an existing file
    // clicked in its list, then "ok"; true once the editor took the path.
    bool choose(const std::string& name, const int (&row)[2] = NoRow)
    {
        waitUntil([this] { return chooserShown(); }, 20, std::chrono::milliseconds(500));
        shot(name + "-chooser");
        const std::string taken = "archive path: " + run.path("missions") + "/" + name + ".ca\n";
        const int before = logCount(taken);
        if (row[0] == 0) {
            at(ChooserEdit);
            xdo("key ctrl+a Delete type --delay 30 " + name, 1.0);
        } else {
            at(row);
        }
        shot(name + "-chosen");
        at(ChooserOk, 0.5);
        return waitForLog(taken, 30, before + 1);
    }
};

TEST_F(WorldSetupWindow, a_generated_map_is_saved_and_loaded_back)
{
    startEditor();
    shot("start");

    generate(Size128Row, "first");
    EXPECT_NE(log().find("Generating map with params"), std::string::npos);
    shot("generated");
    const int scattered = logCount("Gesetzte Resourcen");
    at(NewResourcesButton, 0.5);
    ASSERT_TRUE(waitForLog("Gesetzte Resourcen", 60, scattered + 1));
    shot("new-resources");
    at(CloseGeneratorButton);

    // Saved into a new archive of the missions folder.
    at(FileTitle);
    at(SaveOptionsRow, 2);
    ASSERT_TRUE(passSaveCheck("save", [this] { return chooserShown(); }));
    ASSERT_TRUE(choose("world")) << log().substr(0, 3000);
    shot("save-page");
    at(OptionsSaveButton, 0.5);
    ASSERT_TRUE(waitForLog("SAVING MAP SUCCEEDED", 30)) << log().substr(0, 3000);
    shot("saved");
    const std::string archive = run.path("missions") + "/world.ca";
    const auto listed = archiveListing(archive);
    EXPECT_TRUE(listed.count({HeadTag, "sav0"})) << "no head entry";
    EXPECT_TRUE(listed.count({ShotTag, "sav0"})) << "no thumbnail entry";
    const std::vector<uint32_t> thumbnail = archiveEntryWords(archive, ShotTag, "sav0");
    EXPECT_NE(std::count(thumbnail.begin(), thumbnail.end(), 0u), std::ptrdiff_t(thumbnail.size()))
        << "a black thumbnail of " << thumbnail.size() << " pixels";
    const std::optional<std::string> savedTerrain = archiveEntryBytes(archive, TerrTag, "sav0");
    ASSERT_TRUE(savedTerrain.has_value());

    // Another map in the editor, then the saved one loaded back.
    generate(Size64Row, "second");
    at(CloseGeneratorButton);
    shot("second-map");
    at(FileTitle);
    at(MissionOptionsRow, 2);
    ASSERT_TRUE(choose("world", ChooserSecondRow)) << log().substr(0, 3000);
    shot("load-page");
    at(OptionsSaveButton, 0.5);
    ASSERT_TRUE(waitForLog("LOADING MAP " + archive + " (sav0)", 30)) << log().substr(0, 3000);
    ASSERT_TRUE(waitForLog("LOADING MAP SUCCEEDED", 90, 2)) << log().substr(0, 3000);
    // The loading screen gives way to the editor's grey menu bar.
    ASSERT_TRUE(waitForPixel(MenuSlotX, MenuSlotY, MenuSlotGrey)) << "no menu bar after the load";
    shot("loaded");
    xdo("key shift+F4");
    ASSERT_TRUE(passSaveCheck("quick-save", [this] { return logCount("SAVING MAP SUCCEEDED") == 2; }));
    ASSERT_TRUE(waitForLog("SAVING MAP SUCCEEDED", 30, 2)) << log().substr(0, 3000);
    EXPECT_EQ(logCount("SAVING MAP " + archive + " (sav0)"), 2) << log().substr(log().rfind("LOADING MAP"), 3000);
    const std::optional<std::string> reloadedTerrain = archiveEntryBytes(archive, TerrTag, "sav0");
    ASSERT_TRUE(reloadedTerrain.has_value());
    // The map loaded back is the saved one: its size (the editor held a 64 x 64
    // map before), every height, and every cell's type and variant but where
    // the load mends a coast, on a border between two types. Isles are
    // numbered afresh by the load.
    const std::vector<Cell> saved = decodeCells(*savedTerrain), reloaded = decodeCells(*reloadedTerrain);
    ASSERT_EQ(saved.size(), 128u * 128u);
    ASSERT_EQ(reloaded.size(), saved.size());
    auto onBorder = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && x + dx < 128 && y + dy >= 0 && y + dy < 128 &&
                    saved[size_t((y + dy) * 128 + x + dx)].type != saved[size_t(y * 128 + x)].type)
                    return true;
        return false;
    };
    int mended = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const Cell& a = saved[size_t(y * 128 + x)];
            const Cell& b = reloaded[size_t(y * 128 + x)];
            ASSERT_EQ(a.height, b.height) << x << "," << y;
            if (a.type != b.type || a.variant != b.variant) {
                EXPECT_TRUE(onBorder(x, y)) << x << "," << y << " changed inside a stretch of one type";
                ++mended;
            }
        }
    EXPECT_LT(mended, 128) << "more cells changed than a coast fix-up would";
}

// A start of its own, so that it runs beside the long one above.
TEST_F(WorldSetupWindow, the_settings_dialog_applies_a_screen_mode)
{
    startEditor();
    shot("start");

    // "Settings", its first entry; in the centred dialog the first mode row
    // (list at 80, 150), 800 x 600 x 16, and "Apply" (300, 150, 130 x 26).
    click(609, 17);
    click(587, 54, 2);
    shot("settings");
    click(377, 358);
    click(614, 359, 6);
    shot("applied");
    // Only the width and height are stored, one after the other.
    std::string registry;
    EXPECT_TRUE(waitUntil(
        [&] {
            registry = EditorRun::read(run.registry());
            return registry.find("video.width=dword:00000320") != std::string::npos &&
                   registry.find("video.height=dword:00000258") != std::string::npos;
        },
        30));
    EXPECT_NE(registry.find("video.width=dword:00000320"), std::string::npos) << registry;
    EXPECT_NE(registry.find("video.height=dword:00000258"), std::string::npos) << registry;
}

} // namespace
