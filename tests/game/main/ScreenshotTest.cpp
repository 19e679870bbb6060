#include "game/main/Screenshot.h"

#include "fixtures/SmallFolder.h"
#include "fixtures/TempFolder.h"
#include "functional/render/DDrawDriver.h"
#include "functional/render/NullDriver.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace {

void waitForDumps()
{
    for (int i = 0; i < 500 && runningDumps.load() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Runs the test in a fresh current folder, where the dump writes its files.
struct InFolder {
    TempFolder folder;
    std::filesystem::path previous = std::filesystem::current_path();
    InFolder() { std::filesystem::current_path(folder.path()); }
    ~InFolder() { std::filesystem::current_path(previous); }
};

void fillScreen(Renderdriver& driver, uint16_t value)
{
    SurfaceDesc screen;
    ASSERT_TRUE(driver.lockScreen(&screen));
    for (int32_t y = 0; y < screen.height; ++y)
        for (int32_t x = 0; x < screen.width; ++x)
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(screen.pixels) + y * screen.pitch)[x] = value;
    driver.unlockScreen();
}

uint32_t u16At(const std::string& bytes, size_t at) { return uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8; }

// One dump thread writing `size` bytes of `value` to `path`, waited for.
void dumpFile(const std::filesystem::path& path, size_t size, uint8_t value)
{
    auto* buffer = static_cast<uint8_t*>(std::aligned_alloc(4096, size));
    ASSERT_NE(buffer, nullptr);
    std::memset(buffer, value, size);
    ++runningDumps;
    (new FwDumpThread(buffer, size, path.c_str()))->start();
    waitForDumps();
}

} // namespace

TEST(ScreenRowConversion, widens_every_channel_in_both_layouts)
{
    struct Case {
        uint16_t pixel;
        uint32_t redMask;
        uint8_t expected[4];
    };
    const Case cases[] = {
        {0xFFFF, 0xF800, {0xF8, 0xFC, 0xF8, 0xFF}},
        {0x7FFF, 0x7C00, {0xF8, 0xF8, 0xF8, 0xFF}},
        {0xF800, 0xF800, {0x00, 0x00, 0xF8, 0xFF}},
        {0x001F, 0x7C00, {0xF8, 0x00, 0x00, 0xFF}},
    };
    for (const Case& c : cases) {
        // Five pixels: a width that is not a multiple of four is converted whole.
        uint16_t row[5] = {0, 0, 0, 0, c.pixel};
        uint8_t out[20] = {};
        convertScreenRow(row, 5, c.redMask, out);
        EXPECT_EQ(std::vector<uint8_t>(out + 16, out + 20), std::vector<uint8_t>(c.expected, c.expected + 4)) << c.pixel;
    }
    EXPECT_EQ(dumpFileSize(800, 600), 1921024u);
}

TEST(Screenshot, dump_writes_numbered_tga_files_that_read_back)
{
    InFolder here;
    // Under the test script's display this is a real window; headless otherwise.
    const char* display = std::getenv("DISPLAY");
    platform::Window window("shot", 800, 600, false, !display || !*display);
    std::unique_ptr<Renderdriver> driver(createDDrawDriver(&window, nullptr, DisplaySettings{800, 600, 16, true}));
    ASSERT_NE(driver, nullptr);
    fillScreen(*driver, 0xFFFF);
    shotCounter = 0;
    beginDump(driver.get());
    waitForDumps();
    beginDump(driver.get());
    waitForDumps();
    driver->performSwap();

    std::string file = TempFolder::read(here.folder.file("shot-000.tga"));
    ASSERT_EQ(file.size(), 1921024u);
    EXPECT_EQ(file[2], 2);
    EXPECT_EQ(u16At(file, 12), 800u);
    EXPECT_EQ(u16At(file, 14), 600u);
    EXPECT_EQ(uint8_t(file[16]), 32);
    EXPECT_EQ(uint8_t(file[17]), 0x20);
    EXPECT_EQ(file.substr(18, 4), std::string("\xF8\xFC\xF8\xFF", 4));
    EXPECT_EQ(file.substr(18 + (800 * 600 - 1) * 4, 4), std::string("\xF8\xFC\xF8\xFF", 4));
    EXPECT_EQ(file.substr(18 + 800 * 600 * 4), std::string(1006, '\0'));

    // The second dump is numbered on; its file shows no mark of the first,
    // which went onto the screen after the first file was made.
    std::string second = TempFolder::read(here.folder.file("shot-001.tga"));
    ASSERT_EQ(second.size(), 1921024u);
    EXPECT_EQ(second.substr(18 + 8 * 4, 4), std::string("\xF8\xFC\xF8\xFF", 4));
    SurfaceDesc screen;
    ASSERT_TRUE(driver->lockScreen(&screen));
    EXPECT_EQ(static_cast<uint16_t*>(screen.pixels)[8], 0x001F);  // blue mark: one dump before
    EXPECT_EQ(static_cast<uint16_t*>(screen.pixels)[800 + 8], 0xFFFF);
    driver->unlockScreen();
    EXPECT_EQ(shotCounter, 2);
}

// A shot that does not fit on the disk leaves the earlier file of its name
// whole and no part of itself; one that fits replaces it.
TEST(Screenshot, a_dump_the_disk_cannot_hold_leaves_the_earlier_shot_and_no_part_file)
{
    TempFolder folder;
    const std::string earlier = "an earlier shot";
    TempFolder::write(folder.file("shot-000.tga"), earlier);
    SmallFolder full(folder.path() / "full", folder.path() / "shot-000.tga", SmallFolder::Full);
    if (!full.usable)
        GTEST_SKIP() << "no way to fill a disk here";
    const std::vector<std::string> names = full.names();
    dumpFile(full.path / "shot-000.tga", 64 * 4096, 0x5A);
    const std::string kept = TempFolder::read((full.path / "shot-000.tga").string());
    EXPECT_TRUE(kept == earlier) << "a file of " << kept.size() << " bytes";
    EXPECT_EQ(full.names(), names);

    dumpFile(folder.path() / "shot-000.tga", 2 * 4096, 0x5A);
    const std::string written = TempFolder::read(folder.file("shot-000.tga"));
    EXPECT_EQ(written.size(), 2u * 4096);
    EXPECT_EQ(written.find_first_not_of('Z'), std::string::npos);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"full", "shot-000.tga"})) << "no part file stays";
}

TEST(Screenshot, null_driver_gives_no_dump_and_leaves_the_thumbnail_alone)
{
    InFolder here;
    std::unique_ptr<Renderdriver> driver(createNullDriver(nullptr));
    shotCounter = 0;
    beginDump(driver.get());
    EXPECT_EQ(shotCounter, 0);
    EXPECT_FALSE(std::filesystem::exists(here.folder.file("shot-000.tga")));
    std::vector<uint32_t> thumbnail(120 * 90, 0x12345678);
    makeSaveGameScreenShot(driver.get(), 0, 0, 120, 90, thumbnail.data());
    EXPECT_EQ(thumbnail.front(), 0x12345678u);
}

TEST(Screenshot, thumbnail_copies_the_rectangle_and_nothing_outside_the_screen)
{
    platform::Window window("thumb", 800, 600, false, true);
    std::unique_ptr<Renderdriver> driver(createDDrawDriver(&window, nullptr, DisplaySettings{200, 100, 16, true}));
    ASSERT_NE(driver, nullptr);
    fillScreen(*driver, 0xF800);
    std::vector<uint32_t> thumbnail(120 * 90, 0x12345678);
    makeSaveGameScreenShot(driver.get(), 100, 50, 120, 90, thumbnail.data());
    EXPECT_EQ(thumbnail[0], 0xFFF80000u);                // red, read as bytes B G R A
    EXPECT_EQ(thumbnail[49 * 120 + 99], 0xFFF80000u);
    EXPECT_EQ(thumbnail[49 * 120 + 100], 0x12345678u);  // right of the screen
    EXPECT_EQ(thumbnail[50 * 120], 0x12345678u);        // below it
}
