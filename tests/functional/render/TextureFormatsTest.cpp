/*
 * Tests the DirectDraw result table and how failed calls are logged, the channel decoding in
 * GetPixelFormatInfo, and texture format enumeration into the global textureFormats and
 * textureFormatCount. Log text is checked through gtest's stderr capture. D3DTTextureFormatARGB
 * reports differently when the count is 0, when nothing is found, and when it is -1 after a failed
 * enumeration, when it reports "not enumerated yet". The device's format list is replaced, or made
 * to fail, through its testing hooks, and both are reset before the last check.
 */
#include "functional/render/DirectDrawResults.h"
#include "functional/render/TextureFormats.h"
#include "platform/GraphicsDevice.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// The table holds 117 results. A zero result returns true. Any other result returns false and logs
// "file(line) : object=…CreateSurface failed: " followed by its text, which is empty for codes not
// in the table.
TEST(DirectDrawResults, failed_calls_are_logged_with_their_text)
{
    EXPECT_EQ(directDrawResultCount(), 117);
    int object = 0;
    EXPECT_TRUE(checkDirectDrawCall(&object, "directDraw", "CreateSurface", 0, "file.cpp", 7));
    struct Case {
        int32_t result;
        std::string text;
    } cases[] = {{int32_t(0x887601C2), "DDERR_SURFACELOST: The surface memory has been lost and must be restored."},
                 {int32_t(0x80004005), "DDERR_GENERIC: There is an undefined error condition."},
                 {1, ""},
                 {int32_t(0x8876FFFF), ""}};
    for (const Case& c : cases) {
        CaptureStderr();
        EXPECT_FALSE(checkDirectDrawCall(&object, "directDraw", "CreateSurface", c.result, "file.cpp", 7));
        std::string log = GetCapturedStderr();
        EXPECT_NE(log.find("file.cpp(7) : directDraw="), std::string::npos) << log;
        EXPECT_NE(log.find(".CreateSurface failed: " + c.text + "\n"), std::string::npos) << log;
    }
}

// Arguments are bits, then shifts, then losses, each in red, green, blue, alpha order. Here every
// channel has 4 bits, shifts follow the mask positions 8, 4, 0 and 12, and each loss is 4.
TEST(TextureFormats, channel_widths_shifts_and_losses)
{
    platform::DevicePixelFormat argb{32, platform::PIXELFORMAT_RGB | platform::PIXELFORMAT_ALPHAPIXELS, 0, 16,
                                     0x0F00, 0x00F0, 0x000F, 0xF000};
    int32_t bits[4], shifts[4], losses[4];
    GetPixelFormatInfo(&argb, &bits[0], &bits[1], &bits[2], &bits[3], &shifts[0], &shifts[1], &shifts[2], &shifts[3],
                       &losses[0], &losses[1], &losses[2], &losses[3]);
    EXPECT_EQ(std::vector<int32_t>(bits, bits + 4), (std::vector<int32_t>{4, 4, 4, 4}));
    EXPECT_EQ(std::vector<int32_t>(shifts, shifts + 4), (std::vector<int32_t>{8, 4, 0, 12}));
    EXPECT_EQ(std::vector<int32_t>(losses, losses + 4), (std::vector<int32_t>{4, 4, 4, 4}));
    // An alpha mask without the alpha flag counts as no alpha; an empty mask's shift is not written.
    platform::DevicePixelFormat noAlpha{32, platform::PIXELFORMAT_RGB, 0, 16, 0xF800, 0, 0x001F, 0x8000};
    // Both start at -7, so the test can tell whether a value was written.
    int32_t greenShift = -7, alphaBits = -7;
    GetPixelFormatInfo(&noAlpha, nullptr, nullptr, nullptr, &alphaBits, nullptr, &greenShift, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(greenShift, -7);
    EXPECT_EQ(alphaBits, 0);
    CaptureStderr();
    GetPixelFormatInfo(nullptr, &alphaBits, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr);
    EXPECT_NE(GetCapturedStderr().find("PixelFormat pointer is NULL"), std::string::npos);
}

TEST(TextureFormats, thirty_are_kept_and_the_search_matches_widths_only)
{
    // Set before the window and device are created.
    setenv("ZK3_HEADLESS", "1", 1);
    platform::Window window("formats", 64, 64, false, true);
    auto device = platform::GraphicsDevice::create(&window, 64, 64);
    ASSERT_NE(device, nullptr);

    CaptureStderr();
    // Forced to 0, so the search runs as if enumeration gave no formats.
    textureFormatCount = 0;
    EXPECT_EQ(D3DTTextureFormatARGB(4, 4, 4, 4), nullptr);
    EXPECT_NE(GetCapturedStderr().find("Format has not been found"), std::string::npos);

    std::vector<platform::DevicePixelFormat> formats;
    formats.push_back({32, platform::PIXELFORMAT_PALETTEINDEXED8, 0, 8, 0, 0, 0, 0});        // skipped
    formats.push_back({32, platform::PIXELFORMAT_FOURCC, 0x31545844, 0, 0, 0, 0, 0});        // skipped
    formats.push_back({32, platform::PIXELFORMAT_RGB, 0, 16, 0, 0x07E0, 0x001F, 0});          // no red: skipped
    // This one is accepted but with 0 alpha bits, because its alpha flag is missing. It is the
    // first usable format, followed by 29 formats at 5-6-5, which makes 30.
    formats.push_back({32, platform::PIXELFORMAT_RGB, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000}); // alpha not flagged
    for (int i = 0; i < 29; ++i)
        formats.push_back({32, platform::PIXELFORMAT_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0});
    // The 31st usable format is dropped, and a "maximum reached" line is logged right after its
    // enumeration line.
    formats.push_back({32, platform::PIXELFORMAT_RGB | platform::PIXELFORMAT_ALPHAPIXELS, 0, 16, 0x0F00, 0x00F0,
                       0x000F, 0xF000});  // the 31st usable one
    platform::GraphicsDevice::scriptTextureFormatsForTesting(&formats);
    CaptureStderr();
    EXPECT_TRUE(D3DTTextureListFormats(device.get()));
    std::string log = GetCapturedStderr();
    EXPECT_EQ(textureFormatCount, 30);
    EXPECT_EQ(textureFormats[0].alphaBits, 0);
    EXPECT_EQ(textureFormats[0].format.alphaMask, 0xF000u);
    EXPECT_NE(log.find("Enumerated texture Format : 4444\nMaximum number of texture formats reached (30)\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Enumerated texture Format : 565\n"), std::string::npos);
    EXPECT_EQ(D3DTTextureFormatARGB(4, 4, 4, 4), nullptr);  // the only 4444 was dropped
    // The search matches widths only: asking for 0 alpha bits finds entry 0, even though its alpha
    // mask is still 0xF000.
    const platform::DevicePixelFormat* found = D3DTTextureFormatARGB(0, 4, 4, 4);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, &textureFormats[0].format);

    platform::GraphicsDevice::failTextureFormatsForTesting(true);
    CaptureStderr();
    EXPECT_FALSE(D3DTTextureListFormats(device.get()));
    // A failed enumeration leaves -1, and the search then logs that formats have not been
    // enumerated, rather than that none was found.
    EXPECT_EQ(textureFormatCount, -1);
    EXPECT_EQ(D3DTTextureFormatARGB(0, 5, 6, 5), nullptr);
    EXPECT_NE(GetCapturedStderr().find("have not been enumerated yet"), std::string::npos);
    platform::GraphicsDevice::failTextureFormatsForTesting(false);

    // The device's own list offers ARGB4444.
    platform::GraphicsDevice::scriptTextureFormatsForTesting(nullptr);
    EXPECT_TRUE(D3DTTextureListFormats(device.get()));
    EXPECT_NE(D3DTTextureFormatARGB(4, 4, 4, 4), nullptr);
}
