// The program's one 2D drawing context: clip and origin, filled rectangles,
// outlines and pictures drawn as 128 x 128 texture tiles cached under 64-bit
// keys, and the render-state cache of the bound driver. Draws only on an
// accelerated driver; on any other it keeps a software drawing buffer.
#pragma once

#include "functional/framework/TrackedHeap.h"
#include "functional/render/Point.h"
#include "functional/render/Rect.h"
#include "functional/render/Renderdriver.h"

#include <cstdint>
#include <map>
#include <vector>

struct FloatRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// kind << 48 | id << 16 | tile row << 8 | tile column; never 0 for a picture.
using ImageKey = uint64_t;

constexpr ImageKey makeImageKey(uint16_t kind, uint32_t id, uint32_t row = 0, uint32_t column = 0)
{
    return ImageKey(kind) << 48 | ImageKey(id) << 16 | ImageKey(row & 0xFF) << 8 | (column & 0xFF);
}

constexpr uint16_t IMAGE_KIND_SPRITE_PIECE = 0x0102;
constexpr uint16_t IMAGE_KIND_WATER = 0x0105;
constexpr uint16_t IMAGE_KIND_FONT_PAGE = 0x0106;
constexpr uint16_t IMAGE_KIND_UI = 0x0107;
constexpr uint16_t IMAGE_KIND_LOGO = 0x0108;

constexpr uint32_t CLIP_BILINEAR = 1;
constexpr uint32_t CLIP_VIEWPORT = 2;

constexpr int32_t TEXTURE_TILE_SIZE = 128;
constexpr uint32_t STAGING_SURFACES = 16;
constexpr size_t MIN_TEXTURES = 41;
constexpr size_t MIN_TEXTURES_WITH_AGP = 61;

// A surface that only hands back the description it holds: the software
// path's stand-in for a texture.
class ImageSurface : public RenderSurface {
public:
    bool lock(SurfaceDesc* out) override;
    void unlock() override {}
    SurfaceDesc desc;
};

class InGamePainterEnvironment;

// Sprite modes: normal (bit 0x4 pulses), placeable ghost, blocked ghost, green.
constexpr uint32_t SPRITE_NORMAL = 0;
constexpr uint32_t SPRITE_GHOST = 1;
constexpr uint32_t SPRITE_GHOST_BLOCKED = 2;
constexpr uint32_t SPRITE_GREEN = 3;
constexpr uint32_t SPRITE_PULSE = 0x4;

// What the map drawing gives the context; a missing hook does nothing.
struct PainterEnvironmentHooks {
    void (*drawLogoScreen)(InGamePainterEnvironment& environment) = nullptr;
    void (*advanceCurrentFrame)() = nullptr;
    // True when the water picture must be computed again this frame.
    bool (*waterRefreshPending)() = nullptr;
    // Steps and renders the water, counts the generation, clears the flag.
    void (*refreshWater)() = nullptr;
};
void setPainterEnvironmentHooks(const PainterEnvironmentHooks& hooks);

class InGamePainterEnvironment : public TrackedObject {
public:
    // A second instance ends the process with exit code 1.
    InGamePainterEnvironment();
    ~InGamePainterEnvironment();
    InGamePainterEnvironment(const InGamePainterEnvironment&) = delete;
    InGamePainterEnvironment& operator=(const InGamePainterEnvironment&) = delete;

    // Releases the old binding and binds to `newDriver` (null only releases).
    // False when an accelerated driver gives too few textures.
    bool init(Renderdriver* newDriver);
    // The texture showing the tile's first 128 x 128 pixels, uploaded on a miss.
    RenderSurface* loadImage(ImageKey key, const SurfaceDesc& image);
    RenderSurface* findTexture(ImageKey key);
    RenderSurface* claimTextureSlot(ImageKey key);
    RenderSurface* nextStagingSurface();
    // Ends a frame: the software buffer goes to the screen.
    void update();

    // The display size that clips and the software buffer use.
    void setDisplaySize(int32_t width, int32_t height);

    void setClip(const Rect& r, uint32_t flags);
    void setClipAt(Point<int32_t> at, const Rect& r, uint32_t flags);
    int32_t fillRect(const FloatRect& r, uint16_t colour);
    int32_t drawFrame(const FloatRect& r, uint16_t colour);
    // Draws `source` of the picture scaled into `destination`, modulated by
    // the low 16 bits of `colour` as ARGB4444.
    int32_t drawImage(const FloatRect& destination, uint16_t kind, uint32_t id, const SurfaceDesc& picture,
                      const Rect& source, uint32_t colour);
    int32_t drawPrimitive(uint32_t format, const void* vertices, int32_t count, RenderSurface* texture);
    // Render-state presets of the map layers: opaque terrain, objects and
    // transition tiles blended by texture alpha, fallback transitions by
    // vertex alpha, water over the base tiles.
    void useTerrainState();
    void useObjectState();
    void useBlendState();
    void useWaterState();
    // Draws `source` of a picture scaled into `screen` (screen pixels), cut
    // into 128 x 128 pieces cached under the image id; pieces outside the
    // clip are neither uploaded nor drawn. Drawn unscaled on the pixel grid,
    // a piece's quad leaves out the rows and columns whose every sample would
    // read alpha 0 (the alpha test drops those pixels anyway).
    int32_t drawSprite(const FloatRect& screen, uint32_t imageId, const uint16_t* pixels, int32_t pitch,
                       const Rect& source, uint32_t mode, int32_t imageWidth, int32_t imageHeight);
    // Forgets every cached tile with a key in [first, last]; answers `accelerated`.
    bool discardImages(ImageKey first, ImageKey last);

    bool accelerated = false;
    Rect clip{};
    Point<int32_t> origin{0, 0};
    Renderdriver* driver = nullptr;
    bool viewportSet = false;
    double frameTime = 0;
    std::vector<RenderSurface*> textures;
    std::vector<ImageKey> slotKeys;
    std::map<ImageKey, uint32_t> keyMap;
    uint32_t nextSlot = 0;
    RenderSurface* staging[STAGING_SURFACES] = {};
    uint32_t nextStaging = 0;
    int32_t bufferWidth = 0;
    int32_t bufferHeight = 0;
    uint16_t* bufferPixels = nullptr;
    int32_t bufferPitch = 0;
    int32_t displayWidth = 1024;
    int32_t displayHeight = 768;
    // The colours of sprite mode 0, plain and pulsing; the map painter sets
    // them from its day light every frame.
    uint32_t spriteLight = 0xFFFFFFFF;
    uint32_t spritePulse = 0xFFFFFFFF;
    // A test switch: false draws every sprite piece's whole quad, the
    // reference the trimmed quads must match pixel for pixel.
    bool trimSpriteEdges = true;

private:
    void release();
    bool createHardWare();
    // The software or hardware binding to the current driver; false when it failed.
    bool bindDriver();
    void setStates(bool sourceBlend, bool destBlend, int32_t colourOp, int32_t alphaOp, bool sourceLast);
    bool sameAsWaterShown(const SurfaceDesc& image) const;
    // Per texture slot, the texels of its last upload with any alpha (tile
    // pixels; empty when none); kept beside `slotKeys`.
    std::vector<Rect> slotContent_;
    // The slot the last loadImage answered with.
    uint32_t loadedSlot_ = 0;
    void rememberWaterShown(const SurfaceDesc& image);
    size_t bufferBytes_ = 0;
    // The water picture as last uploaded.
    std::vector<uint16_t> waterShown_;
};

// The one instance, or null.
extern InGamePainterEnvironment* thePainterEnvironment;
