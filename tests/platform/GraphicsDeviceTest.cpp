// Frames that repeat the one shown before are not drawn again: what the
// device shows and what it reads back must stay what drawing every frame
// would give, through texture changes, changed frames and back-buffer reads.
#include "platform/GraphicsDevice.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int Size = 64;
constexpr uint16_t Red = 0xF800, Green = 0x07E0, Blue = 0x001F, Black = 0;

class GraphicsDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("ZK3_HEADLESS", "1", 1);
        window = std::make_unique<platform::Window>("test", Size, Size, false, true);
        device = platform::GraphicsDevice::create(window.get(), Size, Size);
        ASSERT_NE(device, nullptr) << "no OpenGL 2.1 device";
        device->setBlend(false, false);
        device->setAlphaOperation(platform::StageOperation::Texture);
    }

    // A square over pixels 0..15, in the vertex colour or textured.
    void square(uint32_t colour, uint32_t texture)
    {
        device->bindTexture(texture);
        device->setColourOperation(texture ? platform::StageOperation::Texture : platform::StageOperation::Diffuse);
        device->setAlphaOperation(texture ? platform::StageOperation::Texture : platform::StageOperation::Diffuse);
        const platform::DeviceVertex v[4] = {{-0.5f, -0.5f, 0, 1, colour, 0, 0},
                                             {15.5f, -0.5f, 0, 1, colour, 1, 0},
                                             {-0.5f, 15.5f, 0, 1, colour, 0, 1},
                                             {15.5f, 15.5f, 0, 1, colour, 1, 1}};
        ASSERT_EQ(device->draw(platform::DevicePrimitive::TriangleStrip, v, 4), platform::VIDEO_OK);
    }

    uint16_t shown(int x, int y) { return device->front()[size_t(y) * Size + size_t(x)]; }

    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::GraphicsDevice> device;
};

TEST_F(GraphicsDeviceTest, repeated_frames_show_what_drawing_them_again_would)
{
    uint32_t texture = 0;
    ASSERT_EQ(device->createTexture(16, 16, &texture), platform::VIDEO_OK);
    const std::vector<uint16_t> greenTexels(16 * 16, 0xF0F0), redTexels(16 * 16, 0xFF00);
    ASSERT_EQ(device->uploadTexture(texture, greenTexels.data(), 32), platform::VIDEO_OK);
    struct Step {
        const char* what;
        const std::vector<uint16_t>* upload;  // before the frame; null: none
        const std::vector<uint16_t>* uploadAfterDraw;
        uint32_t vertexColour;                // 0: the texture
        uint16_t inside;
        bool drawn;                           // else the frame shown is shown again
    };
    const Step steps[] = {
        {"first frame", nullptr, nullptr, 0, Green, true},
        {"the same frame", nullptr, nullptr, 0, Green, false},
        {"the same draws after the texture changed", &redTexels, nullptr, 0, Red, true},
        {"the same frame once more", nullptr, nullptr, 0, Red, false},
        {"a changed frame after repeats", nullptr, nullptr, 0xFF0000FF, Blue, true},
        {"the same changed frame", nullptr, nullptr, 0xFF0000FF, Blue, false},
        {"the earlier frame again", nullptr, nullptr, 0, Red, true},
        {"the texture changed back", &greenTexels, nullptr, 0, Green, true},
        {"the texture changed after its draw", nullptr, &redTexels, 0, Green, true},
        {"the same draws without the change", nullptr, nullptr, 0, Red, true},
        {"and once more", nullptr, nullptr, 0, Red, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.upload) {
            ASSERT_EQ(device->uploadTexture(texture, step.upload->data(), 32), platform::VIDEO_OK);
        }
        const uint64_t drawCalls = platform::GraphicsDevice::drawCallsForTesting();
        ASSERT_EQ(device->clear(Black), platform::VIDEO_OK);
        square(step.vertexColour, step.vertexColour ? 0 : texture);
        if (step.uploadAfterDraw) {
            ASSERT_EQ(device->uploadTexture(texture, step.uploadAfterDraw->data(), 32), platform::VIDEO_OK);
        }
        ASSERT_EQ(device->present(), platform::VIDEO_OK);
        EXPECT_EQ(platform::GraphicsDevice::drawCallsForTesting() > drawCalls, step.drawn);
        EXPECT_EQ(shown(8, 8), step.inside);
        EXPECT_EQ(shown(40, 40), Black);
    }
}

// As the water does between the terrain drawn before and after it: a
// texture that shares its page with another gets new pixels between their
// draws, under the software cursor. The next frame with the same draws shows
// the same picture, so it is not drawn again, though the cursor puts back
// other pixels than in the frame before.
TEST_F(GraphicsDeviceTest, a_frame_after_a_texture_changed_between_its_draws_is_not_drawn_again)
{
    uint32_t first = 0, second = 0;
    ASSERT_EQ(device->createTexture(16, 16, &first), platform::VIDEO_OK);
    ASSERT_EQ(device->createTexture(16, 16, &second), platform::VIDEO_OK);
    const std::vector<uint16_t> redTexels(16 * 16, 0xFF00), greenTexels(16 * 16, 0xF0F0), blueTexels(16 * 16, 0xF00F);
    ASSERT_EQ(device->uploadTexture(first, redTexels.data(), 32), platform::VIDEO_OK);
    auto square = [&](uint32_t texture, float at) {
        device->bindTexture(texture);
        device->setColourOperation(platform::StageOperation::Texture);
        device->setAlphaOperation(platform::StageOperation::Texture);
        const platform::DeviceVertex v[4] = {{at - 0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                                             {at + 15.5f, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                                             {at - 0.5f, 15.5f, 0, 1, 0xFFFFFFFF, 0, 1},
                                             {at + 15.5f, 15.5f, 0, 1, 0xFFFFFFFF, 1, 1}};
        ASSERT_EQ(device->draw(platform::DevicePrimitive::TriangleStrip, v, 4), platform::VIDEO_OK);
    };
    const int cursor[4] = {36, 4, 8, 8};
    const std::vector<uint16_t> cursorPixels(64, 0xFFFF);
    std::vector<uint16_t> saved;
    struct Step {
        const char* what;
        const std::vector<uint16_t>* before;   // the second texture's pixels before the frame
        const std::vector<uint16_t>* between;  // and between the two draws
        uint16_t second;
        bool drawn;
    };
    const Step steps[] = {
        {"first frame", &greenTexels, nullptr, Green, true},
        {"the cursor's area put back", nullptr, nullptr, Green, true},
        {"the same frame", nullptr, nullptr, Green, false},
        {"the second texture changed between the draws", nullptr, &blueTexels, Blue, true},
        {"the same draws without the change", nullptr, nullptr, Blue, false},
        {"and once more", nullptr, nullptr, Blue, false},
        {"the second texture changed before the draws", &greenTexels, nullptr, Green, true},
        {"the same draws again", nullptr, nullptr, Green, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.before) {
            ASSERT_EQ(device->uploadTexture(second, step.before->data(), 32), platform::VIDEO_OK);
        }
        const uint64_t drawCalls = platform::GraphicsDevice::drawCallsForTesting();
        if (!saved.empty()) {
            ASSERT_EQ(device->writeRect(cursor[0], cursor[1], cursor[2], cursor[3], saved.data()), platform::VIDEO_OK);
        }
        ASSERT_EQ(device->clear(Black), platform::VIDEO_OK);
        square(first, 0);
        if (step.between) {
            ASSERT_EQ(device->uploadTexture(second, step.between->data(), 32), platform::VIDEO_OK);
        }
        square(second, 32);
        saved.assign(64, 0x1234);
        ASSERT_EQ(device->readRect(cursor[0], cursor[1], cursor[2], cursor[3], saved.data()), platform::VIDEO_OK);
        EXPECT_EQ(saved, std::vector<uint16_t>(64, step.second));
        ASSERT_EQ(device->writeRect(cursor[0], cursor[1], cursor[2], cursor[3], cursorPixels.data()), platform::VIDEO_OK);
        ASSERT_EQ(device->present(), platform::VIDEO_OK);
        EXPECT_EQ(platform::GraphicsDevice::drawCallsForTesting() > drawCalls, step.drawn);
        EXPECT_EQ(shown(8, 8), Red);
        EXPECT_EQ(shown(40, 8), 0xFFFF);
        EXPECT_EQ(shown(46, 14), step.second);
        EXPECT_EQ(shown(24, 40), Black);
    }
}

// As the software cursor does: the restore of the area left by the last
// frame, the frame, a read of the area under the cursor, the cursor written
// over it, present. The read must give the frame without any cursor, however
// often the frame repeats, and the shown frame must hold the cursor.
TEST_F(GraphicsDeviceTest, reads_of_a_repeated_frame_give_what_it_drew_under_the_cursor)
{
    const int cursor[4] = {4, 4, 8, 8};
    const std::vector<uint16_t> cursorPixels(64, Blue);
    std::vector<uint16_t> saved;
    for (uint32_t colour : {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF00FF00u, 0xFFFF0000u, 0xFFFF0000u}) {
        const uint16_t body = colour == 0xFFFF0000u ? Red : Green;
        SCOPED_TRACE(body == Red ? "red frame" : "green frame");
        if (!saved.empty()) {
            ASSERT_EQ(device->writeRect(cursor[0], cursor[1], cursor[2], cursor[3], saved.data()), platform::VIDEO_OK);
        }
        ASSERT_EQ(device->clear(Black), platform::VIDEO_OK);
        square(colour, 0);
        saved.assign(64, 0x1234);
        ASSERT_EQ(device->readRect(cursor[0], cursor[1], cursor[2], cursor[3], saved.data()), platform::VIDEO_OK);
        EXPECT_EQ(saved, std::vector<uint16_t>(64, body));
        ASSERT_EQ(device->writeRect(cursor[0], cursor[1], cursor[2], cursor[3], cursorPixels.data()), platform::VIDEO_OK);
        ASSERT_EQ(device->present(), platform::VIDEO_OK);
        EXPECT_EQ(shown(6, 6), Blue);
        EXPECT_EQ(shown(14, 14), body);
        EXPECT_EQ(shown(40, 40), Black);
    }
    // Read directly after a repeated frame, the back buffer holds it with its cursor.
    uint16_t* pixels = nullptr;
    ASSERT_EQ(device->lock(&pixels), platform::VIDEO_OK);
    EXPECT_EQ(pixels[6 * Size + 6], Blue);
    EXPECT_EQ(pixels[14 * Size + 14], Red);
    ASSERT_EQ(device->unlock(), platform::VIDEO_OK);
}

} // namespace

namespace {

// Only what a frame wrote is copied to the shown frame: each kind of write
// must get there, and what the frame left alone must stay as shown before.
TEST_F(GraphicsDeviceTest, a_frame_that_writes_a_part_shows_that_part_over_the_frame_before)
{
    ASSERT_EQ(device->clear(Blue), platform::VIDEO_OK);
    ASSERT_EQ(device->present(), platform::VIDEO_OK);
    ASSERT_EQ(shown(40, 40), Blue);

    square(0xFFFF0000, 0);
    ASSERT_EQ(device->present(), platform::VIDEO_OK);
    EXPECT_EQ(shown(8, 8), Red);
    EXPECT_EQ(shown(15, 15), Red);
    EXPECT_EQ(shown(40, 40), Blue);

    const std::vector<uint16_t> green(4 * 4, Green);
    ASSERT_EQ(device->writeRect(40, 40, 4, 4, green.data()), platform::VIDEO_OK);
    ASSERT_EQ(device->present(), platform::VIDEO_OK);
    EXPECT_EQ(shown(41, 42), Green);
    EXPECT_EQ(shown(8, 8), Red);
    EXPECT_EQ(shown(50, 50), Blue);

    // A scissored draw reaches no further than its viewport.
    ASSERT_EQ(device->setViewport(4, 4, 4, 4), platform::VIDEO_OK);
    square(0xFF00FF00, 0);
    ASSERT_EQ(device->setViewport(0, 0, Size, Size), platform::VIDEO_OK);
    ASSERT_EQ(device->present(), platform::VIDEO_OK);
    EXPECT_EQ(shown(5, 5), Green);
    EXPECT_EQ(shown(12, 12), Red);

    uint16_t* pixels = nullptr;
    ASSERT_EQ(device->lock(&pixels), platform::VIDEO_OK);
    pixels[60 * Size + 60] = Red;
    ASSERT_EQ(device->unlock(), platform::VIDEO_OK);
    ASSERT_EQ(device->present(), platform::VIDEO_OK);
    EXPECT_EQ(shown(60, 60), Red);
    EXPECT_EQ(shown(41, 42), Green);

    ASSERT_EQ(device->clear(Black), platform::VIDEO_OK);
    ASSERT_EQ(device->present(), platform::VIDEO_OK);
    EXPECT_EQ(shown(60, 60), Black);
    EXPECT_EQ(shown(8, 8), Black);
}

} // namespace

namespace {

// A texture drawn beyond its edges, given new pixels every frame as the
// water is, then drawn inside them again: each frame shows its own pixels.
TEST_F(GraphicsDeviceTest, a_repeating_texture_given_new_pixels_each_frame_shows_the_newest)
{
    uint32_t texture = 0;
    ASSERT_EQ(device->createTexture(16, 16, &texture), platform::VIDEO_OK);
    const std::vector<uint16_t> greenTexels(16 * 16, 0xF0F0), redTexels(16 * 16, 0xFF00), blueTexels(16 * 16, 0xF00F);
    struct Step {
        const std::vector<uint16_t>* texels;
        bool repeating;
        uint16_t shown;
    };
    const Step steps[] = {{&greenTexels, true, Green}, {&redTexels, true, Red},    {&blueTexels, true, Blue},
                          {&greenTexels, false, Green}, {&redTexels, false, Red},  {&blueTexels, true, Blue},
                          {&greenTexels, true, Green},  {&redTexels, false, Red}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        ASSERT_EQ(device->uploadTexture(texture, s.texels->data(), 32), platform::VIDEO_OK);
        device->bindTexture(texture);
        device->setColourOperation(platform::StageOperation::Texture);
        device->setTextureWrap(s.repeating);
        const float low = s.repeating ? -1.0f : 0.0f, high = s.repeating ? 2.0f : 1.0f;
        const platform::DeviceVertex v[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, low, low},
                                             {15.5f, -0.5f, 0, 1, 0xFFFFFFFF, high, low},
                                             {-0.5f, 15.5f, 0, 1, 0xFFFFFFFF, low, high},
                                             {15.5f, 15.5f, 0, 1, 0xFFFFFFFF, high, high}};
        ASSERT_EQ(device->draw(platform::DevicePrimitive::TriangleStrip, v, 4), platform::VIDEO_OK);
        ASSERT_EQ(device->present(), platform::VIDEO_OK);
        EXPECT_EQ(shown(8, 8), s.shown) << "step " << i;
        EXPECT_EQ(shown(1, 14), s.shown) << "step " << i;
    }
}

} // namespace
