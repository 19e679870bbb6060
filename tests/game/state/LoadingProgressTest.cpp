#include "game/state/LoadingProgress.h"

#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/D3DDriver.h"
#include "functional/render/DataCache.h"
#include "platform/Window.h"

#include "fixtures/PackedSampleData.h"
#include "fixtures/RecordingDriver.h"
#include "fixtures/StartedEditor.h"
#include "game/main/DisplayDevice.h"
#include "game/session/GameSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class LoadingScreen : public testing::Test {
protected:
    LoadingScreen()
    {
        environment.setDisplaySize(800, 600);
        environment.init(&driver);
    }
    ~LoadingScreen() override { environment.init(nullptr); }
    // Whether the call presented a frame.
    bool paints(int stage, int total, int value)
    {
        const size_t before = driver.callsStartingWith("performSwap").size();
        showLoadingProgress(stage, total, value);
        return driver.callsStartingWith("performSwap").size() > before;
    }

    RecordingDriver driver;
    InGamePainterEnvironment environment;
};

// The remembered stage, total and value last for the run: each test starts with a stage of its own.
TEST_F(LoadingScreen, repaints_for_a_new_stage_or_total_the_value_0_and_each_hundredth)
{
    struct Step {
        int stage, total, value;
        bool paints;
    };
    const Step steps[] = {
        {10, 100, 0, true},  {10, 100, 0, true},    {10, 100, 1, true},    {10, 100, 1, false},
        {10, 100, 2, true},  {11, 1000, 0, true},   {11, 1000, 1, false},  {11, 1000, 9, false},
        {11, 1000, 10, true}, {11, 1000, 19, false}, {11, 1000, 20, true},  {11, 500, 20, true},
        {12, 100, 50, true}, {12, 100, 40, true},   {12, 0, 40, false},    {12, -5, 41, false},
    };
    for (const Step& s : steps)
        EXPECT_EQ(paints(s.stage, s.total, s.value), s.paints) << s.stage << " " << s.total << " " << s.value;
}

TEST_F(LoadingScreen, without_a_drawing_context_nothing_is_drawn_but_the_progress_is_remembered)
{
    InGamePainterEnvironment* const context = thePainterEnvironment;
    const size_t swaps = driver.callsStartingWith("performSwap").size();
    thePainterEnvironment = nullptr;
    showLoadingProgress(20, 100, 50);
    thePainterEnvironment = context;
    EXPECT_EQ(driver.callsStartingWith("performSwap").size(), swaps);
    EXPECT_FALSE(paints(20, 100, 50));
    EXPECT_TRUE(paints(20, 100, 51));
}

TEST(LoadingBar, frame_bar_and_glow_strips)
{
    std::vector<LoadingBarPiece> empty = loadingBarPieces(800, 600, 100, 0);
    ASSERT_EQ(empty.size(), 2u);  // frame and an empty bar, no strip
    EXPECT_TRUE(empty[0].frame);
    EXPECT_EQ(empty[0].colour, 0xfca0);
    EXPECT_EQ((std::vector<float>{empty[0].rect.x, empty[0].rect.y, empty[0].rect.width, empty[0].rect.height}),
              (std::vector<float>{250, 550, 300, 20}));
    EXPECT_EQ(empty[1].rect.width, 0.0f);

    std::vector<LoadingBarPiece> full = loadingBarPieces(800, 600, 100, 100);
    ASSERT_EQ(full.size(), 17u);
    EXPECT_EQ((std::vector<float>{full[1].rect.x, full[1].rect.y, full[1].rect.width, full[1].rect.height}),
              (std::vector<float>{252, 552, 296, 16}));
    EXPECT_EQ(full[1].colour, 0xfa70);
    float stripsWidth = 0;
    float right = 252 + 296;
    for (int i = 0; i < 15; ++i) {
        const LoadingBarPiece& strip = full[size_t(2 + i)];
        EXPECT_EQ(strip.rect.width, float(i + 1)) << i;
        EXPECT_EQ(strip.rect.x + strip.rect.width, right) << i;  // each ends where the one to its right begins
        EXPECT_EQ(strip.colour, 0xffff - i * 0x1111) << i;
        EXPECT_GE(strip.rect.x, 252.0f);
        right = strip.rect.x;
        stripsWidth += strip.rect.width;
    }
    EXPECT_EQ(stripsWidth, 120.0f);

    // A short bar cuts the strip reaching over its left edge and leaves out the rest.
    std::vector<LoadingBarPiece> short_ = loadingBarPieces(800, 600, 296, 4);
    ASSERT_EQ(short_.size(), 5u);
    EXPECT_EQ(short_[4].rect.x, 252.0f);
    EXPECT_EQ(short_[4].rect.width, 1.0f);
    EXPECT_TRUE(loadingBarPieces(800, 600, 0, 0).empty());
}

// The real accelerated driver, headless, with the drawing context bound to it.
class LoadingScreenFrame : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("ZK3_HEADLESS", "1", 1);
        window = std::make_unique<platform::Window>("loading", 800, 600, false, true);
        driver.reset(createD3DDriver(window.get(), nullptr, DisplaySettings{800, 600, 16, true}, nullptr));
        ASSERT_NE(driver, nullptr);
        environment.setDisplaySize(800, 600);
        ASSERT_TRUE(environment.init(driver.get()));
    }
    void TearDown() override { environment.init(nullptr); }
    // The back buffer's pixels, row by row.
    std::vector<uint16_t> screen()
    {
        SurfaceDesc desc;
        std::vector<uint16_t> pixels;
        if (driver->lockScreen(&desc)) {
            for (int32_t y = 0; y < desc.height; ++y) {
                const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(desc.pixels) + y * desc.pitch);
                pixels.insert(pixels.end(), row, row + desc.width);
            }
            driver->unlockScreen();
        }
        return pixels;
    }

    PackedSampleData data;
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<Renderdriver> driver;
    InGamePainterEnvironment environment;
};

// The frame reaches the screen.
TEST_F(LoadingScreenFrame, the_bar_is_presented_below_the_logo)
{
    showLoadingProgress(30, 100, 50);
    const std::vector<uint16_t> shown = screen();
    ASSERT_EQ(shown.size(), 800u * 600u);
    auto at = [&](int x, int y) { return shown[size_t(y) * 800 + size_t(x)]; };
    const uint16_t frame = at(250, 560), filled = at(300, 560), empty = at(500, 560), black = at(5, 5);
    EXPECT_EQ(black, 0);
    EXPECT_NE(frame, 0);
    EXPECT_NE(filled, 0);
    EXPECT_NE(filled, frame);
    EXPECT_EQ(empty, 0);  // right of the half-full bar
}

// A pass redraws only the bar's frame over the last frame of the pass and
// shows what a whole repaint shows; a frame presented by anyone else in
// between makes the next one whole again.
TEST_F(LoadingScreenFrame, a_pass_drawn_bar_by_bar_shows_what_a_whole_repaint_shows)
{
    for (int value = 0; value <= 56; ++value)
        showLoadingProgress(40, 100, value);
    // Drawn but never presented: only a frame drawn whole paints over it.
    environment.fillRect(FloatRect{0, 0, 8, 8}, 0xFFFF);
    showLoadingProgress(40, 100, 57);
    const std::vector<uint16_t> barByBar = screen();
    showLoadingProgress(41, 100, 57);
    const std::vector<uint16_t> whole = screen();
    ASSERT_EQ(barByBar.size(), 800u * 600u);
    ASSERT_EQ(whole.size(), barByBar.size());
    EXPECT_NE(barByBar[800 + 1], 0) << "the corner outside the bar was drawn again";
    EXPECT_EQ(whole[800 + 1], 0);
    for (size_t i = 0; i < whole.size(); ++i)
        if (whole[i] != barByBar[i] && (i % 800 >= 8 || i / 800 >= 8)) {
            ADD_FAILURE() << "the bar drawn alone differs at " << i % 800 << ", " << i / 800;
            break;
        }

    // Another frame presented over the loading screen.
    environment.fillRect(FloatRect{0, 0, 800, 600}, 0xFFFF);
    driver->performSwap();
    showLoadingProgress(41, 100, 58);
    const std::vector<uint16_t> afterOther = screen();
    showLoadingProgress(42, 100, 58);
    EXPECT_EQ(afterOther, screen());
}

// The start lines on the packed sample data, drawn through a recording driver:
// the session's start steps reach the screen as loading frames.
struct StartPaints : StartedEditor {
    void TearDown() override
    {
        GameSessionHooks hooks = gameSessionHooks();
        hooks.showLoadingProgress = nullptr;
        setGameSessionHooks(hooks);
        theRenderDriver = savedDriver;
        StartedEditor::TearDown();
    }
    struct Frame {
        float bar = -1;  // the filled bar's width; -1 when the frame has none
        int pictures = 0;
    };
    // What each presented frame drew.
    std::vector<Frame> frames() const
    {
        std::vector<Frame> out(1);
        size_t primitive = 0;
        for (const std::string& call : driver.calls) {
            if (call == "drawPrimitive") {
                const RecordingDriver::Primitive& p = driver.primitives[primitive++];
                if (p.format == VERTEX_FORMAT_TEXTURED)
                    ++out.back().pictures;
                else if (p.vertices[0].colour == argb4444ToArgb8888(0xfa70) && p.vertices[2].y - p.vertices[0].y == 16)
                    out.back().bar = p.vertices[1].x - p.vertices[0].x;
            } else if (call == "performSwap") {
                out.emplace_back();
            }
        }
        out.pop_back();  // drawn but not presented
        return out;
    }

    RecordingDriver driver;
    Renderdriver* savedDriver = theRenderDriver;
};

TEST_F(StartPaints, the_start_lines_present_the_bar_growing_from_empty_to_full_below_the_logo)
{
    theRenderDriver = &driver;
    installLoadingProgress();
    runStartLines();
    ASSERT_NE(editor(), nullptr);
    ASSERT_NE(currentGameSession()->database, nullptr) << startLog;

    std::vector<Frame> shown = frames();
    // While the drawing context is made it shows the logo alone; every later frame has the bar.
    const auto first = std::find_if(shown.begin(), shown.end(), [](const Frame& f) { return f.bar >= 0; });
    ASSERT_NE(first, shown.end());
    shown.erase(shown.begin(), first);
    ASSERT_GE(shown.size(), 20u) << "a frame for each hundredth the start moves on";
    EXPECT_EQ(shown.front().bar, 0.0f);
    EXPECT_EQ(shown.back().bar, 296.0f);
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_GE(shown[i].bar, i ? shown[i - 1].bar : 0.0f) << i;
        EXPECT_GT(shown[i].pictures, 0) << i << ": the logo";
    }
}

} // namespace
