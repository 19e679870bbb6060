// The 3D device under the accelerated render driver: OpenGL 2.1 fixed
// function through SDL, drawing into an off-screen back buffer that is shown
// by swapping the program's window, or only the part a frame wrote where the
// window can take a part; draws that share a texture page and states go to
// OpenGL together; a frame that repeats the one shown before is not drawn
// again. Headless it runs on SDL's offscreen video driver.
// Answers come as result codes: 0 succeeds, negative values fail.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Window;

constexpr int32_t VIDEO_OK = 0;
constexpr int32_t VIDEO_ERR_GENERIC = int32_t(0x80004005);
constexpr int32_t VIDEO_ERR_INVALIDPARAMS = int32_t(0x80070057);
constexpr int32_t VIDEO_ERR_OUTOFVIDEOMEMORY = int32_t(0x8876017C);
constexpr int32_t VIDEO_ERR_SURFACELOST = int32_t(0x887601C2);
constexpr int32_t VIDEO_ERR_NOTLOCKED = int32_t(0x88760248);
constexpr int32_t VIDEO_ERR_SURFACEBUSY = int32_t(0x887601AE);

// One vertex as the drivers hand it over: screen pixels, ARGB8888 colour,
// one texture coordinate pair (unused without a texture).
struct DeviceVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

// A texture format as the device offers it: record size, flags, four-character
// code, bits per pixel and the four channel masks.
struct DevicePixelFormat {
    uint32_t size = 32;
    uint32_t flags = 0;
    uint32_t fourCC = 0;
    uint32_t bitCount = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
};
static_assert(sizeof(DevicePixelFormat) == 32);

constexpr uint32_t PIXELFORMAT_ALPHAPIXELS = 0x1;
constexpr uint32_t PIXELFORMAT_FOURCC = 0x4;
constexpr uint32_t PIXELFORMAT_PALETTEINDEXED4 = 0x8;
constexpr uint32_t PIXELFORMAT_PALETTEINDEXEDTO8 = 0x10;
constexpr uint32_t PIXELFORMAT_PALETTEINDEXED8 = 0x20;
constexpr uint32_t PIXELFORMAT_RGB = 0x40;
constexpr uint32_t PIXELFORMAT_COMPRESSED = 0x80;
constexpr uint32_t PIXELFORMAT_PALETTEINDEXED1 = 0x800;
constexpr uint32_t PIXELFORMAT_PALETTEINDEXED2 = 0x1000;
constexpr uint32_t PIXELFORMAT_LUMINANCE = 0x20000;
constexpr uint32_t PIXELFORMAT_BUMPLUMINANCE = 0x40000;
constexpr uint32_t PIXELFORMAT_BUMPDUDV = 0x80000;

enum class DevicePrimitive { TriangleStrip, TriangleList, LineStrip };

// The texture-stage operations: 0 the vertex colour, 1 the texture, 2 both multiplied.
enum class StageOperation { Diffuse = 0, Texture = 1, Modulate = 2 };

class GraphicsDevice {
public:
    // A back buffer of width x height for `window` (null or headless: no
    // visible output). Null when there is no OpenGL 2.1 context, or when the
    // test switch ZK3_REFUSE_GL is set.
    static std::unique_ptr<GraphicsDevice> create(Window* window, int width, int height);
    ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    int width() const;
    int height() const;
    // The renderer's name and version as OpenGL states them.
    std::string rendererName() const;
    std::string rendererVersion() const;

    // Textures are ARGB4444; the budget bounds how many live at once.
    void setTextureBudget(uint32_t textures);
    int32_t createTexture(int width, int height, uint32_t* id);
    void destroyTexture(uint32_t id);
    // Rows `pitch` bytes apart, width x height pixels of the texture's size.
    int32_t uploadTexture(uint32_t id, const uint16_t* pixels, int pitch);
    // 0 leaves no texture bound.
    int32_t bindTexture(uint32_t id);

    void setBlend(bool sourceAlpha, bool inverseSourceAlphaDestination);
    void setColourOperation(StageOperation operation);
    void setAlphaOperation(StageOperation operation);
    void setTextureWrap(bool wrap);
    void setLinearFilter(bool linear);
    // Clips drawing to the rectangle; coordinates stay screen pixels.
    int32_t setViewport(int x, int y, int width, int height);

    int32_t draw(DevicePrimitive primitive, const DeviceVertex* vertices, int count, const uint16_t* indices = nullptr,
                 int indexCount = 0);

    // The back buffer as RGB565, rows width * 2 bytes apart. What is written
    // there before unlock goes back into the back buffer.
    int32_t lock(uint16_t** pixels);
    int32_t unlock();
    // Copies a rectangle of the back buffer out as RGB565 rows `width` pixels
    // long, or writes such rows back; the rectangle must lie inside.
    int32_t readRect(int x, int y, int width, int height, uint16_t* out);
    int32_t writeRect(int x, int y, int width, int height, const uint16_t* pixels);
    // Fills the whole back buffer with an RGB565 colour.
    int32_t clear(uint16_t colour);
    // Waits until every command given to OpenGL so far has been carried out.
    void finish();

    // The back buffer becomes the visible frame.
    int32_t present();
    // A rectangle of the visible frame read out as RGB565 rows `width`
    // pixels long, or written over (the software cursor between frames); the
    // rectangle must lie inside. showFront shows what was written since.
    int32_t readFrontRect(int x, int y, int width, int height, uint16_t* out);
    int32_t writeFrontRect(int x, int y, int width, int height, const uint16_t* pixels);
    int32_t showFront();
    // The whole visible frame as RGB565, read back when asked: for tests.
    std::vector<uint16_t>& front();

    // Calls back once per texture format; the callback answers whether to go on.
    int32_t enumerateTextureFormats(bool (*callback)(const DevicePixelFormat& format, void* context), void* context);
    // Test switches: the formats every device offers instead of its own
    // (null: its own), and an enumeration that fails.
    static void scriptTextureFormatsForTesting(const std::vector<DevicePixelFormat>* formats);
    static void failTextureFormatsForTesting(bool fail);

    // A test switch for devices made afterwards: every texture its own and
    // every draw its own call, as a reference the batched frame must match.
    static void drawOneByOneForTesting(bool oneByOne);
    // A switch for devices made afterwards: a frame that repeats the last one
    // shown is drawn all the same, so that benchmarks time the drawing.
    static void drawEveryFrameForTesting(bool draw);
    // A test switch for devices made afterwards: draws that later work of
    // the frame writes over entirely are drawn all the same, as a reference.
    static void keepHiddenDrawsForTesting(bool keep);
    // Draws left out so far by every device because later work hid them.
    static uint64_t hiddenDrawsLeftOutForTesting();
    // A benchmark switch: every triangle drawn from now on is also appended
    // to `out` as OpenGL got it (null stops it), so that a bare loop can draw
    // the same triangles in one call.
    struct CapturedVertex {
        float x, y;
        uint8_t rgba[4];
        float u, v;
    };
    static void captureTrianglesForTesting(std::vector<CapturedVertex>* out);
    // Draw calls given to OpenGL by every device so far, for benchmarks to
    // count what a frame costs in calls.
    static uint64_t drawCallsForTesting();
    // Pixels read from or written to the visible frame (front() included),
    // by every device so far.
    static uint64_t frontPixelsCopiedForTesting();

    // VIDEO_ERR_SURFACELOST once the test switch below was thrown, else VIDEO_OK.
    int32_t isLost() const;
    // A test switch: the next isLost reports the screen lost.
    static void loseScreensForTesting(bool lose);

private:
    struct Impl;
    explicit GraphicsDevice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
