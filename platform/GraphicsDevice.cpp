#include "platform/GraphicsDevice.h"
#include "platform/GraphicsDeviceCover.h"

#include "platform/PlatformLog.h"
#include "platform/Window.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace platform {

namespace {

std::atomic<bool> loseScreens{false};
std::atomic<bool> failFormats{false};
std::atomic<bool> oneByOne{false};
std::atomic<bool> everyFrame{false};
std::atomic<bool> keepHidden{false};
std::atomic<uint64_t> hiddenDrawsLeftOut{0};
const std::vector<DevicePixelFormat>* scriptedFormats = nullptr;
std::vector<GraphicsDevice::CapturedVertex>* capturedTriangles = nullptr;
std::atomic<uint64_t> drawCalls{0};
std::atomic<uint64_t> frontPixelsCopied{0};

// What the device textures from: the upload formats OpenGL 2.1 takes as they stand.
const DevicePixelFormat deviceFormats[] = {
    {32, PIXELFORMAT_RGB | PIXELFORMAT_ALPHAPIXELS, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {32, PIXELFORMAT_RGB | PIXELFORMAT_ALPHAPIXELS, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {32, PIXELFORMAT_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0},
    {32, PIXELFORMAT_RGB | PIXELFORMAT_ALPHAPIXELS, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
    {32, PIXELFORMAT_RGB, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
};

// Everything is fetched through SDL so that no OpenGL library is linked.
struct GlFunctions {
    PFNGLGENFRAMEBUFFERSEXTPROC genFramebuffers;
    PFNGLDELETEFRAMEBUFFERSEXTPROC deleteFramebuffers;
    PFNGLBINDFRAMEBUFFEREXTPROC bindFramebuffer;
    PFNGLFRAMEBUFFERTEXTURE2DEXTPROC framebufferTexture2D;
    PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC checkFramebufferStatus;
    PFNGLBLITFRAMEBUFFEREXTPROC blitFramebuffer;
    void(APIENTRY* genTextures)(GLsizei, GLuint*);
    void(APIENTRY* deleteTextures)(GLsizei, const GLuint*);
    void(APIENTRY* bindTexture)(GLenum, GLuint);
    void(APIENTRY* texImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
    void(APIENTRY* texSubImage2D)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*);
    void(APIENTRY* texParameteri)(GLenum, GLenum, GLint);
    void(APIENTRY* texEnvi)(GLenum, GLenum, GLint);
    void(APIENTRY* pixelStorei)(GLenum, GLint);
    void(APIENTRY* enable)(GLenum);
    void(APIENTRY* disable)(GLenum);
    void(APIENTRY* blendFunc)(GLenum, GLenum);
    void(APIENTRY* alphaFunc)(GLenum, GLclampf);
    void(APIENTRY* viewport)(GLint, GLint, GLsizei, GLsizei);
    void(APIENTRY* scissor)(GLint, GLint, GLsizei, GLsizei);
    void(APIENTRY* matrixMode)(GLenum);
    void(APIENTRY* loadIdentity)();
    void(APIENTRY* ortho)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble);
    void(APIENTRY* readPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    void(APIENTRY* getTexImage)(GLenum, GLint, GLenum, GLenum, void*);
    void(APIENTRY* clearColor)(GLclampf, GLclampf, GLclampf, GLclampf);
    void(APIENTRY* clear)(GLbitfield);
    void(APIENTRY* finish)();
    void(APIENTRY* enableClientState)(GLenum);
    void(APIENTRY* vertexPointer)(GLint, GLenum, GLsizei, const void*);
    void(APIENTRY* colorPointer)(GLint, GLenum, GLsizei, const void*);
    void(APIENTRY* texCoordPointer)(GLint, GLenum, GLsizei, const void*);
    void(APIENTRY* drawArrays)(GLenum, GLint, GLsizei);
    void(APIENTRY* drawElements)(GLenum, GLsizei, GLenum, const void*);
    GLenum(APIENTRY* getError)();
    const GLubyte*(APIENTRY* getString)(GLenum);
};

template <typename T>
bool fetch(T& slot, const char* name)
{
    slot = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
    return slot != nullptr;
}

bool fetchAll(GlFunctions& gl)
{
    bool ok = true;
#define ZK3_GL(member, name) ok = fetch(gl.member, name) && ok
    ZK3_GL(genFramebuffers, "glGenFramebuffersEXT");
    ZK3_GL(deleteFramebuffers, "glDeleteFramebuffersEXT");
    ZK3_GL(bindFramebuffer, "glBindFramebufferEXT");
    ZK3_GL(framebufferTexture2D, "glFramebufferTexture2DEXT");
    ZK3_GL(checkFramebufferStatus, "glCheckFramebufferStatusEXT");
    ZK3_GL(blitFramebuffer, "glBlitFramebufferEXT");
    ZK3_GL(genTextures, "glGenTextures");
    ZK3_GL(deleteTextures, "glDeleteTextures");
    ZK3_GL(bindTexture, "glBindTexture");
    ZK3_GL(texImage2D, "glTexImage2D");
    ZK3_GL(texSubImage2D, "glTexSubImage2D");
    ZK3_GL(texParameteri, "glTexParameteri");
    ZK3_GL(texEnvi, "glTexEnvi");
    ZK3_GL(pixelStorei, "glPixelStorei");
    ZK3_GL(enable, "glEnable");
    ZK3_GL(disable, "glDisable");
    ZK3_GL(blendFunc, "glBlendFunc");
    ZK3_GL(alphaFunc, "glAlphaFunc");
    ZK3_GL(viewport, "glViewport");
    ZK3_GL(scissor, "glScissor");
    ZK3_GL(matrixMode, "glMatrixMode");
    ZK3_GL(loadIdentity, "glLoadIdentity");
    ZK3_GL(ortho, "glOrtho");
    ZK3_GL(readPixels, "glReadPixels");
    ZK3_GL(getTexImage, "glGetTexImage");
    ZK3_GL(clearColor, "glClearColor");
    ZK3_GL(clear, "glClear");
    ZK3_GL(finish, "glFinish");
    ZK3_GL(enableClientState, "glEnableClientState");
    ZK3_GL(vertexPointer, "glVertexPointer");
    ZK3_GL(colorPointer, "glColorPointer");
    ZK3_GL(texCoordPointer, "glTexCoordPointer");
    ZK3_GL(drawArrays, "glDrawArrays");
    ZK3_GL(drawElements, "glDrawElements");
    ZK3_GL(getError, "glGetError");
    ZK3_GL(getString, "glGetString");
#undef ZK3_GL
    return ok;
}

// Headless the GL context comes from SDL's offscreen driver; with a display
// from the same video the window uses.
bool startVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    if (isHeadless()) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    return holdSdlVideo();
}

bool versionAtLeast21(const char* version)
{
    int major = 0, minor = 0;
    if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2)
        return false;
    return major > 2 || (major == 2 && minor >= 1);
}

GLenum combineOf(StageOperation operation)
{
    return operation == StageOperation::Modulate ? GL_MODULATE : GL_REPLACE;
}

GLenum sourceOf(StageOperation operation)
{
    return operation == StageOperation::Diffuse ? GL_PRIMARY_COLOR : GL_TEXTURE;
}

// What a batch of draws shares; a draw that needs anything else starts a new batch.
struct DrawState {
    GLuint texture = 0;
    bool sourceAlpha = false;
    bool inverseSourceAlphaDestination = false;
    StageOperation colour = StageOperation::Texture;
    StageOperation alpha = StageOperation::Texture;
    bool wrap = false;
    bool linear = false;
    bool scissor = false;
    int scissorRect[4] = {0, 0, 0, 0};
    GLenum mode = GL_TRIANGLES;
    // Off only where every fragment's alpha is one: blending and the test
    // then cannot change a pixel, and the rasteriser skips reading the target.
    bool alphaTest = true;

    bool operator==(const DrawState&) const = default;
};

// OpenGL 2.1 takes colours as R, G, B, A bytes; the drivers give ARGB words.
struct GlVertex {
    float x, y;
    uint8_t rgba[4];
    float u, v;
};

// Textures up to a tile's size share large pages, each in a slot bordered by
// copies of its own edge pixels: draws with different textures still go out
// together, and filtering never reaches a neighbour. A texture drawn
// beyond its edges moves to an OpenGL texture of its own. A texture takes
// its slot when it is first given pixels or drawn, so the pictures a frame
// uses lie together on the first pages, and pages are made when a slot on
// them is first used: a cache can reserve its whole budget up front without
// costing memory.
constexpr int TILE = 128;
constexpr int SLOT = TILE + 2;
constexpr int PAGE = 2048;
constexpr int SLOTS_PER_ROW = PAGE / SLOT;
constexpr int SLOTS_PER_PAGE = SLOTS_PER_ROW * SLOTS_PER_ROW;
// Beyond the last slot every page holds a white, opaque block. A draw whose
// colour comes from its vertices alone, modulated with its middle, comes out
// as its vertex colour, so bars between text and pictures join their batch.
// Its middle lies between four white texels, so filtering keeps it white.
// Only small draws move there: on a large one the texture, and the blending
// of the batch it joins, cost llvmpipe more than the draw call saved.
constexpr int WHITE_AT = PAGE - 8;
constexpr float WHITE_MOST_PIXELS = 4096;
constexpr int WHITE_SIZE = 4;
constexpr float WHITE_UV = float(WHITE_AT + WHITE_SIZE / 2) / PAGE;
static_assert(SLOTS_PER_ROW * SLOT <= WHITE_AT);

struct TextureInfo {
    int width = 0;
    int height = 0;
    int slot = -1;
    GLuint own = 0;
    // Pixels were given; until then the texture is zero.
    bool stored = false;
    // Every pixel's alpha is full.
    bool opaque = false;
    // Drawn beyond its edges since its last pixels: new pixels stay in its
    // own texture rather than go to a slot they would move out of again.
    bool repeats = false;
    // Its pixels by number, new at every change.
    uint64_t version = 0;
};

// Sampler settings as last set on an OpenGL texture; -1 not yet.
struct SamplerParams {
    int8_t wrap = -1;
    int8_t linear = -1;
};

bool allOpaque(const uint16_t* pixels, int width, int height, int pitch)
{
    if (!pixels)
        return false;
    for (int y = 0; y < height; ++y) {
        const uint16_t* row = pixels + size_t(y) * size_t(pitch);
        uint16_t all = 0xF000;
        for (int x = 0; x < width; ++x)
            all &= row[x];
        if (all != 0xF000)
            return false;
    }
    return true;
}

bool insideUnitSquare(const DeviceVertex* vertices, int count)
{
    constexpr float slack = 1.0f / 1024.0f;
    for (int i = 0; i < count; ++i)
        if (vertices[i].u < -slack || vertices[i].u > 1 + slack || vertices[i].v < -slack || vertices[i].v > 1 + slack)
            return false;
    return true;
}

} // namespace

struct GraphicsDevice::Impl {
    Window* window = nullptr;
    SDL_Window* glWindow = nullptr;
    // The context lives on the program's own window, which shows frames by swapping.
    bool onWindow = false;
    SDL_GLContext context = nullptr;
    GlFunctions gl{};
    GLuint framebuffer = 0;
    GLuint colourTexture = 0;
    GLuint frontFramebuffer = 0;
    GLuint frontTexture = 0;
    int width = 0;
    int height = 0;
    uint32_t budget = 1024;
    uint32_t liveTextures = 0;
    bool locked = false;
    std::vector<uint16_t> lockBuffer;
    // The visible frame read back whole, made only when front() is asked.
    std::vector<uint16_t> frontBuffer;
    std::vector<uint16_t> bordered;
    // The last few uploads to slots, so that a texture drawn beyond its edges right
    // after its upload moves out of its slot without a read-back.
    struct RecentUpload {
        uint32_t id = 0;
        std::vector<uint16_t> pixels;
    };
    RecentUpload recent[4];
    int nextRecent = 0;
    // The visible frame changed on the device since frontBuffer was read.
    bool frontStale = true;
    // What was written to the visible frame since it was shown last, as damage is.
    int frontDamage[4] = {0, 0, 0, 0};
    std::unordered_map<uint32_t, TextureInfo> textures;
    uint32_t nextTextureId = 1;
    bool unbatched = false;
    bool drawEveryFrame = false;
    bool keepHiddenDraws = false;
    uint32_t wantedTexture = 0;
    std::vector<GLuint> pages;
    std::vector<int> freeSlots;
    int slotCount = 0;
    std::unordered_map<GLuint, SamplerParams> params;

    DrawState wanted;
    DrawState applied;
    bool appliedKnown = false;
    DrawState batchState;
    // The states the gathered draws asked for, while they all asked for the
    // same: a batch that left out blending for full alpha may take it back
    // for a draw that needs it.
    DrawState batchAsked;
    bool batchAskedOne = false;
    // Every draw gathered takes its colour from its vertices alone, without
    // a texture, and is small enough for the white block.
    bool batchColourOnly = false;
    std::vector<GlVertex> batchVertices;
    std::vector<GLuint> batchIndices;

    // A frame is first only written down. When it asks for exactly what the
    // last frame shown asked for, with the same texture contents, the window
    // already shows it and nothing is drawn: an editor with nothing moving
    // costs no drawing. Whatever must reach OpenGL at once (a texture change,
    // a read of the back buffer it cannot answer) draws what was written down
    // and the rest of the frame as it comes.
    struct Recorded {
        enum class Kind { Batch, Clear, Write } kind = Kind::Batch;
        DrawState state;
        std::vector<GlVertex> vertices;
        std::vector<GLuint> indices;
        int rect[4] = {0, 0, 0, 0};
        std::vector<uint16_t> pixels;  // the colour of a clear in [0]
    };
    // A read of the back buffer after the frame's work up to that point (its
    // fingerprint then): the same work gives the same pixels in a later frame.
    struct Read {
        uint64_t fingerprint = 0;
        int rect[4] = {0, 0, 0, 0};
        std::vector<uint16_t> pixels;
    };
    static constexpr uint64_t FingerprintSeed = 14695981039346656037ull;
    // Shown again at least this often, so that a window whose contents the
    // system lost does not stay wrong.
    static constexpr auto RepeatLimit = std::chrono::seconds(1);
    bool recording = false;
    // The back buffer was locked and written in this frame: what it holds
    // then depends on the frames before, which no fingerprint tells.
    bool edited = false;
    // Numbers the textures' pixels: a frame's fingerprint holds the pixels
    // each draw took, so the frame after a texture's change is known again
    // when it repeats.
    uint64_t textureChanges = 0;
    std::vector<Recorded> recorded;
    uint64_t fingerprint = FingerprintSeed;
    uint64_t shownFingerprint = 0;
    bool shownRepeatable = false;
    std::chrono::steady_clock::time_point shownAt;
    std::vector<Read> reads;
    std::vector<Read> readsBefore;
    CoverMask cover;

    // What the back buffer got since the frame shown last, {left, top, right,
    // bottom}: only that part is copied to the visible frame. A loading
    // screen that redraws only its bar then costs a bar, not a screen.
    int damage[4] = {0, 0, 0, 0};
    // On X11 the window can take a part of the frame without a whole swap;
    // a whole frame still goes out at least every RepeatLimit.
    using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);
    CopySubBuffer copySubBuffer = nullptr;
    void* xDisplay = nullptr;
    unsigned long xWindow = 0;
    std::chrono::steady_clock::time_point wholeShownAt;

    void damageRect(int left, int top, int right, int bottom) { grow(damage, left, top, right, bottom); }
    void grow(int rect[4], int left, int top, int right, int bottom) const
    {
        left = std::max(left, 0), top = std::max(top, 0);
        right = std::min(right, width), bottom = std::min(bottom, height);
        if (left >= right || top >= bottom)
            return;
        if (rect[0] >= rect[2]) {
            rect[0] = left, rect[1] = top, rect[2] = right, rect[3] = bottom;
            return;
        }
        rect[0] = std::min(rect[0], left), rect[1] = std::min(rect[1], top);
        rect[2] = std::max(rect[2], right), rect[3] = std::max(rect[3], bottom);
    }
    void damageAll() { damageRect(0, 0, width, height); }
    // The X11 entry point that copies a part of the window's back buffer to
    // the screen, when the window is on X11 and the GLX renderer offers it.
    void findCopySubBuffer()
    {
#if defined(SDL_VIDEO_DRIVER_X11)
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(glWindow, &info) || info.subsystem != SDL_SYSWM_X11)
            return;
        using QueryExtensions = const char* (*)(Display*, int);
        auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
        const char* extensions = query ? query(info.info.x11.display, DefaultScreen(info.info.x11.display)) : nullptr;
        if (!extensions || !std::strstr(extensions, "GLX_MESA_copy_sub_buffer"))
            return;
        copySubBuffer = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
        xDisplay = info.info.x11.display;
        xWindow = info.info.x11.window;
#endif
    }
    bool whole(const int rect[4]) const
    {
        return rect[0] == 0 && rect[1] == 0 && rect[2] == width && rect[3] == height;
    }
    // The pixels the vertices can touch, a pixel wider on each side for
    // lines and rounding, within the scissor.
    void damageVertices(const DrawState& state, const DeviceVertex* vertices, int count)
    {
        float left = vertices[0].x, top = vertices[0].y, right = left, bottom = top;
        for (int i = 1; i < count; ++i) {
            left = std::min(left, vertices[i].x), right = std::max(right, vertices[i].x);
            top = std::min(top, vertices[i].y), bottom = std::max(bottom, vertices[i].y);
        }
        if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) {
            damageAll();
            return;
        }
        const float limit = float(std::max(width, height)) + 2;
        auto edge = [&](float v) { return int(std::clamp(v, -limit, limit)); };
        int box[4] = {edge(std::floor(left)) - 1, edge(std::floor(top)) - 1, edge(std::ceil(right)) + 2,
                      edge(std::ceil(bottom)) + 2};
        if (state.scissor) {
            box[0] = std::max(box[0], state.scissorRect[0]), box[1] = std::max(box[1], state.scissorRect[1]);
            box[2] = std::min(box[2], state.scissorRect[0] + state.scissorRect[2]);
            box[3] = std::min(box[3], state.scissorRect[1] + state.scissorRect[3]);
        }
        damageRect(box[0], box[1], box[2], box[3]);
    }

    void addToFingerprint(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            fingerprint = (fingerprint ^ bytes[i]) * 1099511628211ull;
    }
    void addToFingerprint(const DrawState& state)
    {
        const int32_t fields[] = {int32_t(state.texture), state.sourceAlpha, state.inverseSourceAlphaDestination,
                                  int32_t(state.colour), int32_t(state.alpha), state.wrap, state.linear, state.scissor,
                                  state.scissorRect[0], state.scissorRect[1], state.scissorRect[2],
                                  state.scissorRect[3], int32_t(state.mode), state.alphaTest};
        addToFingerprint(fields, sizeof fields);
    }

    // The read of the frame before that gave exactly these pixels at this
    // place, or -1. Such a write puts back what that frame held there, as
    // the cursor does after each frame: like the frame before, it is no part
    // of the fingerprint, else the frame after a changed one, the same in all
    // else, would differ by the pixels the cursor covered.
    int restoredRead(const int rect[4], const uint16_t* pixels) const
    {
        for (size_t k = 0; k < readsBefore.size(); ++k) {
            const int* r = readsBefore[k].rect;
            // A read this frame repeated has moved on to its reads.
            if (readsBefore[k].pixels.size() != size_t(r[2]) * size_t(r[3]))
                continue;
            if (rect[0] < r[0] || rect[1] < r[1] || rect[0] + rect[2] > r[0] + r[2] || rect[1] + rect[3] > r[1] + r[3])
                continue;
            bool same = true;
            for (int row = 0; row < rect[3] && same; ++row) {
                const uint16_t* was = &readsBefore[k].pixels[size_t(rect[1] - r[1] + row) * size_t(r[2]) +
                                                             size_t(rect[0] - r[0])];
                same = std::equal(was, was + rect[2], pixels + size_t(row) * size_t(rect[2]));
            }
            if (same)
                return int(k);
        }
        return -1;
    }

    void beginFrame()
    {
        recording = !unbatched && !drawEveryFrame;
        edited = false;
        fingerprint = FingerprintSeed;
        readsBefore.swap(reads);
        reads.clear();
    }

    // What was written down goes to OpenGL; the rest of the frame follows as it comes.
    void drawRecorded()
    {
        if (!recording)
            return;
        recording = false;
        makeCurrent();
        leaveOutHidden();
        for (const Recorded& r : recorded) {
            switch (r.kind) {
            case Recorded::Kind::Batch:
                drawBatch(r.state, r.vertices, r.indices);
                break;
            case Recorded::Kind::Clear:
                clearNow(r.pixels[0]);
                break;
            case Recorded::Kind::Write:
                writeNow(r.rect, r.pixels.data());
                break;
            }
        }
        recorded.clear();
        flush();
    }

    // What later work of the frame writes over entirely never reaches the
    // rasteriser: the same frame recorded twice costs one.
    void leaveOutHidden()
    {
        if (recorded.size() < 2 || keepHiddenDraws)
            return;
        cover.reset(width, height);
        std::vector<bool> hidden(recorded.size(), false);
        for (size_t i = recorded.size(); i-- > 0;) {
            const Recorded& r = recorded[i];
            switch (r.kind) {
            case Recorded::Kind::Clear:
                hidden[i] = cover.coversRect(0, 0, width, height);
                if (!hidden[i])
                    cover.coverAll();
                break;
            case Recorded::Kind::Write: {
                const int* w = r.rect;
                hidden[i] = cover.coversRect(w[0], w[1], w[0] + w[2], w[1] + w[3]);
                if (!hidden[i])
                    cover.coverRect(w[0], w[1], w[0] + w[2], w[1] + w[3]);
                break;
            }
            case Recorded::Kind::Batch: {
                const DrawState& s = r.state;
                int clip[4] = {0, 0, width, height};
                if (s.scissor) {
                    clip[0] = std::max(0, s.scissorRect[0]), clip[1] = std::max(0, s.scissorRect[1]);
                    clip[2] = std::min(width, s.scissorRect[0] + s.scissorRect[2]);
                    clip[3] = std::min(height, s.scissorRect[1] + s.scissorRect[3]);
                }
                const float* at = &r.vertices.data()->x;
                const bool lines = s.mode == GL_LINES;
                hidden[i] = lines ? cover.coversLines(at, sizeof(GlVertex), r.indices.data(), r.indices.size(), clip)
                                  : cover.coversTriangles(at, sizeof(GlVertex), r.indices.data(), r.indices.size(), clip);
                // Without blending or the alpha test every fragment replaces the pixel.
                if (!hidden[i] && !lines && !s.sourceAlpha && !s.inverseSourceAlphaDestination && !s.alphaTest)
                    cover.coverTriangles(at, sizeof(GlVertex), r.indices.data(), r.indices.size(), clip);
                break;
            }
            }
        }
        size_t kept = 0;
        for (size_t i = 0; i < recorded.size(); ++i)
            if (!hidden[i]) {
                if (kept != i)
                    recorded[kept] = std::move(recorded[i]);
                ++kept;
            }
        hiddenDrawsLeftOut.fetch_add(recorded.size() - kept, std::memory_order_relaxed);
        recorded.resize(kept);
    }

    void clearNow(uint16_t colour)
    {
        withoutScissor();
        gl.clearColor(float(colour >> 11) / 31.0f, float((colour >> 5) & 63) / 63.0f, float(colour & 31) / 31.0f, 1);
        gl.clear(GL_COLOR_BUFFER_BIT);
    }

    void writeNow(const int rect[4], const uint16_t* pixels)
    {
        bindForUpdate(colourTexture);
        gl.pixelStorei(GL_UNPACK_ALIGNMENT, 2);
        gl.texSubImage2D(GL_TEXTURE_2D, 0, rect[0], rect[1], rect[2], rect[3], GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pixels);
        restoreBinding();
    }

    void makeCurrent()
    {
        if (SDL_GL_GetCurrentContext() != context)
            SDL_GL_MakeCurrent(glWindow, context);
    }

    void readBack(GLuint from, std::vector<uint16_t>& out)
    {
        out.resize(size_t(width) * size_t(height));
        gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, from);
        gl.pixelStorei(GL_PACK_ALIGNMENT, 2);
        gl.readPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, out.data());
        gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, framebuffer);
    }

    void bindForUpdate(GLuint texture) { gl.bindTexture(GL_TEXTURE_2D, texture); }
    void restoreBinding() { gl.bindTexture(GL_TEXTURE_2D, appliedKnown ? applied.texture : 0); }

    GLuint pageFor(int slot)
    {
        const size_t page = size_t(slot / SLOTS_PER_PAGE);
        if (pages.size() <= page)
            pages.resize(page + 1, 0);
        if (!pages[page]) {
            gl.genTextures(1, &pages[page]);
            bindForUpdate(pages[page]);
            gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA4, PAGE, PAGE, 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, nullptr);
            const std::vector<uint16_t> white(WHITE_SIZE * WHITE_SIZE, 0xFFFF);
            gl.pixelStorei(GL_UNPACK_ALIGNMENT, 2);
            gl.texSubImage2D(GL_TEXTURE_2D, 0, WHITE_AT, WHITE_AT, WHITE_SIZE, WHITE_SIZE, GL_BGRA,
                             GL_UNSIGNED_SHORT_4_4_4_4_REV, white.data());
            gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            params[pages[page]] = SamplerParams{0, 0};
            restoreBinding();
        }
        return pages[page];
    }

    static int slotX(int slot) { return slot % SLOTS_PER_PAGE % SLOTS_PER_ROW * SLOT; }
    static int slotY(int slot) { return slot % SLOTS_PER_PAGE / SLOTS_PER_ROW * SLOT; }

    bool isPage(GLuint name) const { return name && std::find(pages.begin(), pages.end(), name) != pages.end(); }

    // The vertex colour comes out of a draw on the white block unchanged
    // when neither stage takes the texture alone.
    static bool keepsVertexColour(const DrawState& s)
    {
        return s.colour != StageOperation::Texture && s.alpha != StageOperation::Texture;
    }

    // A draw of vertex colours alone moved onto the white block of `like`'s page, with its stage states.
    static void onWhite(DrawState& s, const DrawState& like)
    {
        s.texture = like.texture, s.colour = like.colour, s.alpha = like.alpha;
        s.wrap = like.wrap, s.linear = like.linear;
    }

    GLuint nameOf(const TextureInfo& info) const
    {
        if (info.own)
            return info.own;
        const size_t page = size_t(info.slot / SLOTS_PER_PAGE);
        return info.slot >= 0 && page < pages.size() ? pages[page] : 0;
    }

    int takeSlot()
    {
        if (freeSlots.empty())
            return slotCount++;
        int slot = freeSlots.back();
        freeSlots.pop_back();
        return slot;
    }

    void releaseSlot(TextureInfo& info)
    {
        if (info.slot < 0)
            return;
        freeSlots.push_back(info.slot);
        info.slot = -1;
    }

    // Rows `pitch` pixels apart; null stores zeros. A small texture that had
    // moved out of the pages goes back into a slot: its new pixels may not
    // need to repeat.
    void store(uint32_t id, TextureInfo& info, const uint16_t* pixels, int pitch)
    {
        info.opaque = allOpaque(pixels, info.width, info.height, pitch);
        info.version = ++textureChanges;
        const bool repeated = std::exchange(info.repeats, false);
        if (info.own && info.width <= TILE && info.height <= TILE && !unbatched && !repeated) {
            flushUsing(info.own);
            dropOwn(info);
            info.slot = takeSlot();
        } else if (!info.own && info.slot < 0) {
            info.slot = takeSlot();
        }
        if (info.own) {
            std::vector<uint16_t> zeros;
            if (!pixels) {
                zeros.assign(size_t(info.width) * size_t(info.height), 0);
                pixels = zeros.data();
                pitch = info.width;
            }
            flushUsing(info.own);
            bindForUpdate(info.own);
            gl.pixelStorei(GL_UNPACK_ALIGNMENT, 2);
            gl.pixelStorei(GL_UNPACK_ROW_LENGTH, pitch);
            gl.texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, info.width, info.height, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV,
                             pixels);
            gl.pixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            restoreBinding();
            info.stored = true;
            return;
        }
        const GLuint page = pageFor(info.slot);
        flushUsing(page);
        RecentUpload& last = recent[nextRecent];
        nextRecent = (nextRecent + 1) % int(std::size(recent));
        last.id = id;
        last.pixels.assign(size_t(info.width) * size_t(info.height), 0);
        if (pixels)
            for (int y = 0; y < info.height; ++y)
                std::memcpy(&last.pixels[size_t(y) * size_t(info.width)], pixels + size_t(y) * size_t(pitch),
                            size_t(info.width) * 2);
        const int w = info.width + 2, h = info.height + 2;
        bordered.assign(size_t(w) * size_t(h), 0);
        if (pixels)
            for (int y = 0; y < h; ++y) {
                const uint16_t* row = pixels + size_t(std::clamp(y - 1, 0, info.height - 1)) * size_t(pitch);
                uint16_t* out = &bordered[size_t(y) * size_t(w)];
                out[0] = row[0];
                std::memcpy(out + 1, row, size_t(info.width) * 2);
                out[w - 1] = row[info.width - 1];
            }
        bindForUpdate(page);
        gl.pixelStorei(GL_UNPACK_ALIGNMENT, 2);
        gl.texSubImage2D(GL_TEXTURE_2D, 0, slotX(info.slot), slotY(info.slot), w, h, GL_BGRA,
                         GL_UNSIGNED_SHORT_4_4_4_4_REV, bordered.data());
        restoreBinding();
        info.stored = true;
    }

    void dropOwn(TextureInfo& info)
    {
        if (appliedKnown && applied.texture == info.own) {
            gl.bindTexture(GL_TEXTURE_2D, 0);
            gl.disable(GL_TEXTURE_2D);
            applied.texture = 0;
        }
        gl.deleteTextures(1, &info.own);
        params.erase(info.own);
        info.own = 0;
    }

    void forgetUpload(uint32_t id)
    {
        for (RecentUpload& r : recent)
            if (r.id == id)
                r.id = 0;
    }

    // Moves a texture out of its slot into an OpenGL texture of its own.
    void giveOwnTexture(uint32_t id, TextureInfo& info)
    {
        std::vector<uint16_t> pixels = pixelsOf(id, info);
        releaseSlot(info);
        gl.genTextures(1, &info.own);
        bindForUpdate(info.own);
        gl.pixelStorei(GL_UNPACK_ALIGNMENT, 2);
        gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA4, info.width, info.height, 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV,
                      pixels.data());
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        params[info.own] = SamplerParams{-1, 0};
        restoreBinding();
        info.stored = true;
    }

    // A slot texture's pixels: from its recent upload, else read off its page.
    std::vector<uint16_t> pixelsOf(uint32_t id, const TextureInfo& info)
    {
        std::vector<uint16_t> pixels(size_t(info.width) * size_t(info.height), 0);
        int newest = -1;
        for (int k = 1; k <= int(std::size(recent)) && newest < 0; ++k) {
            int at = (nextRecent - k + int(std::size(recent))) % int(std::size(recent));
            if (recent[at].id == id)
                newest = at;
        }
        if (newest >= 0) {
            pixels.swap(recent[newest].pixels);
            recent[newest].id = 0;
        } else if (info.stored) {
            const GLuint page = pageFor(info.slot);
            flushUsing(page);
            std::vector<uint16_t> whole(size_t(PAGE) * size_t(PAGE));
            bindForUpdate(page);
            gl.pixelStorei(GL_PACK_ALIGNMENT, 2);
            gl.getTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, whole.data());
            for (int y = 0; y < info.height; ++y)
                std::memcpy(&pixels[size_t(y) * size_t(info.width)],
                            &whole[size_t(slotY(info.slot) + 1 + y) * PAGE + size_t(slotX(info.slot) + 1)],
                            size_t(info.width) * 2);
        }
        return pixels;
    }

    // Sets in OpenGL only what differs from what it already has.
    void apply(const DrawState& s)
    {
        const bool all = !appliedKnown;
        if (all || s.texture != applied.texture) {
            gl.bindTexture(GL_TEXTURE_2D, s.texture);
            if (s.texture)
                gl.enable(GL_TEXTURE_2D);
            else
                gl.disable(GL_TEXTURE_2D);
        }
        if (s.texture) {
            auto it = params.find(s.texture);
            if (it != params.end()) {
                SamplerParams& info = it->second;
                if (info.wrap != int8_t(s.wrap)) {
                    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, s.wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE);
                    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, s.wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE);
                    info.wrap = int8_t(s.wrap);
                }
                if (info.linear != int8_t(s.linear)) {
                    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, s.linear ? GL_LINEAR : GL_NEAREST);
                    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, s.linear ? GL_LINEAR : GL_NEAREST);
                    info.linear = int8_t(s.linear);
                }
            }
        }
        if (all || s.sourceAlpha != applied.sourceAlpha ||
            s.inverseSourceAlphaDestination != applied.inverseSourceAlphaDestination) {
            gl.blendFunc(s.sourceAlpha ? GL_SRC_ALPHA : GL_ONE,
                         s.inverseSourceAlphaDestination ? GL_ONE_MINUS_SRC_ALPHA : GL_ZERO);
            // One and zero is no blending; the reference path blends all the same.
            if (unbatched || s.sourceAlpha || s.inverseSourceAlphaDestination)
                gl.enable(GL_BLEND);
            else
                gl.disable(GL_BLEND);
        }
        if (all || s.alphaTest != applied.alphaTest) {
            if (s.alphaTest)
                gl.enable(GL_ALPHA_TEST);
            else
                gl.disable(GL_ALPHA_TEST);
        }
        if (all || s.colour != applied.colour) {
            gl.texEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, combineOf(s.colour));
            gl.texEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, sourceOf(s.colour));
        }
        if (all || s.alpha != applied.alpha) {
            gl.texEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, combineOf(s.alpha));
            gl.texEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, sourceOf(s.alpha));
        }
        if (all || s.scissor != applied.scissor) {
            if (s.scissor)
                gl.enable(GL_SCISSOR_TEST);
            else
                gl.disable(GL_SCISSOR_TEST);
        }
        if (s.scissor && (all || !applied.scissor || !std::equal(s.scissorRect, s.scissorRect + 4, applied.scissorRect)))
            gl.scissor(s.scissorRect[0], s.scissorRect[1], s.scissorRect[2], s.scissorRect[3]);
        applied = s;
        appliedKnown = true;
    }

    // Draws what was gathered in one call, or writes it down while the frame is recorded.
    void flush()
    {
        batchColourOnly = false;
        if (batchIndices.empty())
            return;
        if (recording) {
            Recorded r;
            r.state = batchState;
            r.vertices.swap(batchVertices);
            r.indices.swap(batchIndices);
            recorded.push_back(std::move(r));
            return;
        }
        makeCurrent();
        drawBatch(batchState, batchVertices, batchIndices);
        batchVertices.clear();
        batchIndices.clear();
    }

    void drawBatch(const DrawState& state, const std::vector<GlVertex>& vertices, const std::vector<GLuint>& indices)
    {
        apply(state);
        const GlVertex* v = vertices.data();
        gl.vertexPointer(2, GL_FLOAT, sizeof(GlVertex), &v[0].x);
        gl.colorPointer(4, GL_UNSIGNED_BYTE, sizeof(GlVertex), v[0].rgba);
        gl.texCoordPointer(2, GL_FLOAT, sizeof(GlVertex), &v[0].u);
        gl.drawElements(state.mode, GLsizei(indices.size()), GL_UNSIGNED_INT, indices.data());
        drawCalls.fetch_add(1, std::memory_order_relaxed);
        if (capturedTriangles && state.mode == GL_TRIANGLES)
            for (GLuint i : indices) {
                const GlVertex& g = vertices[i];
                capturedTriangles->push_back({g.x, g.y, {g.rgba[0], g.rgba[1], g.rgba[2], g.rgba[3]}, g.u, g.v});
            }
    }

    // Before a texture changes: what was drawn with it so far must have been drawn.
    void flushUsing(GLuint texture)
    {
        if (recording)
            drawRecorded();
        else if (texture && !batchIndices.empty() && batchState.texture == texture)
            flush();
    }

    // Blits ignore nothing but the scissor, which the next batch sets again.
    void withoutScissor()
    {
        if (appliedKnown && applied.scissor) {
            gl.disable(GL_SCISSOR_TEST);
            applied.scissor = false;
        }
    }

    // The part `rect` of the visible frame to the window, row 0 at the top,
    // scaled to the window's drawable; the whole frame where the window
    // takes no part.
    void showOnWindow(const int rect[4])
    {
        int drawableWidth = 0, drawableHeight = 0;
        SDL_GL_GetDrawableSize(glWindow, &drawableWidth, &drawableHeight);
        const auto now = std::chrono::steady_clock::now();
        if (copySubBuffer && !whole(rect) && drawableWidth == width && drawableHeight == height &&
            now - wholeShownAt < RepeatLimit) {
            if (rect[0] >= rect[2])
                return;
            // The window's rows run bottom up.
            const int left = rect[0], right = rect[2];
            const int bottom = height - rect[3], top = height - rect[1];
            gl.bindFramebuffer(GL_READ_FRAMEBUFFER_EXT, frontFramebuffer);
            gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER_EXT, 0);
            gl.blitFramebuffer(left, rect[1], right, rect[3], left, top, right, bottom, GL_COLOR_BUFFER_BIT,
                               GL_NEAREST);
            copySubBuffer(xDisplay, xWindow, left, bottom, right - left, top - bottom);
            gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, framebuffer);
            return;
        }
        wholeShownAt = now;
        gl.bindFramebuffer(GL_READ_FRAMEBUFFER_EXT, frontFramebuffer);
        gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER_EXT, 0);
        gl.blitFramebuffer(0, 0, width, height, 0, drawableHeight, drawableWidth, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        SDL_GL_SwapWindow(glWindow);
        gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, framebuffer);
    }

    void release()
    {
        if (context) {
            makeCurrent();
            GLuint framebuffers[2] = {framebuffer, frontFramebuffer};
            gl.deleteFramebuffers(2, framebuffers);
            GLuint colour[2] = {colourTexture, frontTexture};
            gl.deleteTextures(2, colour);
            for (GLuint page : pages)
                if (page)
                    gl.deleteTextures(1, &page);
            for (auto& [id, info] : textures)
                if (info.own)
                    gl.deleteTextures(1, &info.own);
            SDL_GL_MakeCurrent(glWindow, nullptr);
            SDL_GL_DeleteContext(context);
        }
        if (glWindow && !onWindow)
            SDL_DestroyWindow(glWindow);
        context = nullptr;
        glWindow = nullptr;
    }
};

namespace {

// A colour texture of the back buffer's size and the framebuffer drawing into it; false when incomplete.
bool makeTarget(GlFunctions& gl, int width, int height, GLuint& texture, GLuint& framebuffer)
{
    gl.genTextures(1, &texture);
    gl.bindTexture(GL_TEXTURE_2D, texture);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    gl.bindTexture(GL_TEXTURE_2D, 0);
    gl.genFramebuffers(1, &framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, framebuffer);
    gl.framebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    return gl.checkFramebufferStatus(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
}

} // namespace

GraphicsDevice::GraphicsDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GraphicsDevice::~GraphicsDevice() { impl_->release(); }

std::unique_ptr<GraphicsDevice> GraphicsDevice::create(Window* window, int width, int height)
{
    if (const char* refuse = std::getenv("ZK3_REFUSE_GL"); refuse && *refuse && std::strcmp(refuse, "0") != 0)
        return nullptr;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return nullptr;
    if (!startVideo()) {
        platformLog("Video: no SDL video for OpenGL (%s).\n", SDL_GetError());
        return nullptr;
    }
    // One reference held for the rest of the process: unloading the OpenGL
    // libraries would turn their leftovers into leaks no suppression can name.
    static const bool libraryHeld = SDL_GL_LoadLibrary(nullptr) == 0;
    if (!libraryHeld) {
        platformLog("Video: no OpenGL library (%s).\n", SDL_GetError());
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->window = window;
    impl->unbatched = oneByOne;
    impl->drawEveryFrame = everyFrame;
    impl->keepHiddenDraws = keepHidden;
    impl->width = width;
    impl->height = height;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    auto* shown = window ? static_cast<SDL_Window*>(window->sdlWindow()) : nullptr;
    if (shown && (SDL_GetWindowFlags(shown) & SDL_WINDOW_OPENGL)) {
        impl->glWindow = shown;
        impl->onWindow = true;
        impl->context = SDL_GL_CreateContext(shown);
        if (!impl->context) {
            platformLog("Video: no OpenGL context on the window (%s); drawing off-screen.\n", SDL_GetError());
            impl->glWindow = nullptr;
            impl->onWindow = false;
        }
    }
    if (!impl->context) {
        impl->glWindow = SDL_CreateWindow("zk3-gl", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!impl->glWindow) {
            platformLog("Video: no OpenGL window (%s).\n", SDL_GetError());
            return nullptr;
        }
        impl->context = SDL_GL_CreateContext(impl->glWindow);
    }
    if (!impl->context) {
        platformLog("Video: no OpenGL context (%s).\n", SDL_GetError());
        impl->release();
        return nullptr;
    }
    impl->makeCurrent();
    GlFunctions& gl = impl->gl;
    if (!fetchAll(gl) || !versionAtLeast21(reinterpret_cast<const char*>(gl.getString(GL_VERSION)))) {
        platformLog("Video: OpenGL 2.1 with framebuffer objects is not available.\n");
        impl->release();
        return nullptr;
    }
    if (!makeTarget(gl, width, height, impl->frontTexture, impl->frontFramebuffer) ||
        !makeTarget(gl, width, height, impl->colourTexture, impl->framebuffer)) {
        platformLog("Video: the off-screen back buffer is not complete.\n");
        impl->release();
        return nullptr;
    }
    // Row 0 of the back buffer is the screen's top row, and pixel centres
    // lie on whole coordinates as the drivers' vertices expect.
    gl.viewport(0, 0, width, height);
    gl.matrixMode(GL_PROJECTION);
    gl.loadIdentity();
    gl.ortho(-0.5, width - 0.5, -0.5, height - 0.5, -1, 1);
    gl.matrixMode(GL_MODELVIEW);
    gl.loadIdentity();
    gl.enableClientState(GL_VERTEX_ARRAY);
    gl.enableClientState(GL_COLOR_ARRAY);
    gl.enableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.enable(GL_BLEND);
    gl.enable(GL_ALPHA_TEST);
    gl.alphaFunc(GL_GEQUAL, 16.0f / 255.0f);
    gl.texEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    gl.texEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    gl.texEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    gl.texEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    gl.texEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    gl.texEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_PRIMARY_COLOR);
    gl.texEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_PRIMARY_COLOR);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(GL_COLOR_BUFFER_BIT);
    impl->apply(DrawState{});
    impl->beginFrame();
    impl->damageAll();
    if (impl->onWindow)
        impl->findCopySubBuffer();
    return std::unique_ptr<GraphicsDevice>(new GraphicsDevice(std::move(impl)));
}

int GraphicsDevice::width() const { return impl_->width; }

int GraphicsDevice::height() const { return impl_->height; }

std::string GraphicsDevice::rendererName() const
{
    impl_->makeCurrent();
    const auto* name = impl_->gl.getString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "";
}

std::string GraphicsDevice::rendererVersion() const
{
    impl_->makeCurrent();
    const auto* version = impl_->gl.getString(GL_VERSION);
    return version ? reinterpret_cast<const char*>(version) : "";
}

void GraphicsDevice::setTextureBudget(uint32_t textures) { impl_->budget = textures; }

int32_t GraphicsDevice::createTexture(int width, int height, uint32_t* id)
{
    *id = 0;
    if (width <= 0 || height <= 0 || width > 2048 || height > 2048)
        return VIDEO_ERR_INVALIDPARAMS;
    Impl& d = *impl_;
    if (d.liveTextures >= d.budget)
        return VIDEO_ERR_OUTOFVIDEOMEMORY;
    TextureInfo info{width, height};
    if (width <= TILE && height <= TILE && !d.unbatched) {
        // The slot comes with the first pixels.
    } else {
        d.makeCurrent();
        d.gl.genTextures(1, &info.own);
        d.bindForUpdate(info.own);
        d.gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA4, width, height, 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, nullptr);
        d.gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        d.gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        d.restoreBinding();
        d.params[info.own] = SamplerParams{-1, 0};
        if (d.gl.getError() != GL_NO_ERROR) {
            d.gl.deleteTextures(1, &info.own);
            d.params.erase(info.own);
            return VIDEO_ERR_OUTOFVIDEOMEMORY;
        }
    }
    *id = d.nextTextureId++;
    d.textures[*id] = info;
    ++d.liveTextures;
    return VIDEO_OK;
}

void GraphicsDevice::destroyTexture(uint32_t id)
{
    Impl& d = *impl_;
    auto it = d.textures.find(id);
    if (it == d.textures.end())
        return;
    TextureInfo& info = it->second;
    d.flushUsing(d.nameOf(info));
    d.makeCurrent();
    if (d.wantedTexture == id)
        d.wantedTexture = 0;
    d.forgetUpload(id);
    if (info.own)
        d.dropOwn(info);
    else
        d.releaseSlot(info);
    d.textures.erase(it);
    --d.liveTextures;
}

int32_t GraphicsDevice::uploadTexture(uint32_t id, const uint16_t* pixels, int pitch)
{
    if (!id || !pixels || pitch <= 0 || pitch % 2)
        return VIDEO_ERR_INVALIDPARAMS;
    Impl& d = *impl_;
    auto it = d.textures.find(id);
    if (it == d.textures.end())
        return VIDEO_ERR_INVALIDPARAMS;
    d.makeCurrent();
    d.store(id, it->second, pixels, pitch / 2);
    return d.gl.getError() == GL_NO_ERROR ? VIDEO_OK : VIDEO_ERR_GENERIC;
}

int32_t GraphicsDevice::bindTexture(uint32_t id)
{
    impl_->wantedTexture = id;
    return VIDEO_OK;
}

void GraphicsDevice::setBlend(bool sourceAlpha, bool inverseSourceAlphaDestination)
{
    impl_->wanted.sourceAlpha = sourceAlpha;
    impl_->wanted.inverseSourceAlphaDestination = inverseSourceAlphaDestination;
}

void GraphicsDevice::setColourOperation(StageOperation operation) { impl_->wanted.colour = operation; }

void GraphicsDevice::setAlphaOperation(StageOperation operation) { impl_->wanted.alpha = operation; }

// Wrap and filter are texture parameters in OpenGL but stage states for the
// drivers, so they are applied to the bound texture when it is drawn.
void GraphicsDevice::setTextureWrap(bool wrap) { impl_->wanted.wrap = wrap; }

void GraphicsDevice::setLinearFilter(bool linear) { impl_->wanted.linear = linear; }

int32_t GraphicsDevice::setViewport(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > impl_->width || y + height > impl_->height)
        return VIDEO_ERR_INVALIDPARAMS;
    DrawState& s = impl_->wanted;
    s.scissor = !(x == 0 && y == 0 && width == impl_->width && height == impl_->height);
    if (s.scissor) {
        s.scissorRect[0] = x, s.scissorRect[1] = y, s.scissorRect[2] = width, s.scissorRect[3] = height;
    } else {
        std::fill(s.scissorRect, s.scissorRect + 4, 0);
    }
    return VIDEO_OK;
}

namespace {

// Whether every fragment of the draw comes out with alpha one. Without a
// texture the stage passes the vertex colour whatever its operations say.
bool fullAlpha(const DrawState& state, const TextureInfo* texture, const DeviceVertex* vertices, int count)
{
    const bool fromTexture = texture && state.alpha != StageOperation::Diffuse;
    const bool fromVertices = !texture || state.alpha != StageOperation::Texture;
    if (fromTexture && !texture->opaque)
        return false;
    if (fromVertices)
        for (int i = 0; i < count; ++i)
            if (vertices[i].colour >> 24 != 0xFF)
                return false;
    return true;
}

// The area of the vertices' bounding box in pixels.
float boxArea(const DeviceVertex* vertices, int count)
{
    float left = vertices[0].x, top = vertices[0].y, right = left, bottom = top;
    for (int i = 1; i < count; ++i) {
        left = std::min(left, vertices[i].x), right = std::max(right, vertices[i].x);
        top = std::min(top, vertices[i].y), bottom = std::max(bottom, vertices[i].y);
    }
    const float area = (right - left) * (bottom - top);
    return std::isfinite(area) ? area : INFINITY;
}

} // namespace

int32_t GraphicsDevice::draw(DevicePrimitive primitive, const DeviceVertex* vertices, int count, const uint16_t* indices,
                             int indexCount)
{
    if (!vertices || count <= 0 || (indices && indexCount <= 0))
        return VIDEO_ERR_INVALIDPARAMS;
    if (indices)
        for (int i = 0; i < indexCount; ++i)
            if (indices[i] >= count)
                return VIDEO_ERR_INVALIDPARAMS;
    Impl& d = *impl_;
    DrawState state = d.wanted;
    TextureInfo* texture = nullptr;
    if (auto it = d.textures.find(d.wantedTexture); d.wantedTexture && it != d.textures.end())
        texture = &it->second;
    // Both stages from the vertices: the bound texture cannot show.
    if (!d.unbatched && state.colour == StageOperation::Diffuse && state.alpha == StageOperation::Diffuse)
        texture = nullptr;
    float offsetU = 0, offsetV = 0, scaleU = 1, scaleV = 1;
    if (texture) {
        d.makeCurrent();
        if (!texture->stored)
            d.store(d.wantedTexture, *texture, nullptr, 0);
        // Beyond its edges a slot would show its neighbours, whether repeating or clamped.
        if (!texture->repeats && !insideUnitSquare(vertices, count)) {
            if (texture->slot >= 0)
                d.giveOwnTexture(d.wantedTexture, *texture);
            texture->repeats = true;
        }
        state.texture = d.nameOf(*texture);
        if (texture->slot >= 0) {
            // Inside its slot clamping is what the border gives.
            state.wrap = false;
            scaleU = float(texture->width) / PAGE;
            scaleV = float(texture->height) / PAGE;
            offsetU = float(Impl::slotX(texture->slot) + 1) / PAGE;
            offsetV = float(Impl::slotY(texture->slot) + 1) / PAGE;
        }
    } else {
        // Without a texture its wrap and filter mean nothing, so they split no batch.
        state.texture = 0, state.wrap = false, state.linear = false;
    }
    state.mode = primitive == DevicePrimitive::LineStrip ? GL_LINES : GL_TRIANGLES;
    // The fingerprint takes each draw as asked, with its texture's pixels,
    // not the batches: a texture changed between two draws splits what the
    // next frame gathers into one batch, yet both show the same picture.
    d.addToFingerprint(state);
    const uint64_t drawn[2] = {texture ? texture->version : 0, uint64_t(primitive)};
    d.addToFingerprint(drawn, sizeof drawn);
    d.addToFingerprint(vertices, size_t(count) * sizeof(DeviceVertex));
    if (indices)
        d.addToFingerprint(indices, size_t(indexCount) * sizeof(uint16_t));
    d.damageVertices(state, vertices, count);
    const bool full = !d.unbatched && fullAlpha(state, texture, vertices, count);
    const bool small = !texture && boxArea(vertices, count) <= WHITE_MOST_PIXELS;
    bool onWhite = false;
    if (!d.unbatched && !d.batchIndices.empty()) {
        if (small && d.isPage(d.batchState.texture) && Impl::keepsVertexColour(d.batchState)) {
            Impl::onWhite(state, d.batchState);
            onWhite = true;
        } else if (texture && d.batchColourOnly && texture->slot >= 0 && Impl::keepsVertexColour(state)) {
            // What was gathered moves onto this page's white block.
            Impl::onWhite(d.batchState, state);
            Impl::onWhite(d.batchAsked, state);
            for (GlVertex& v : d.batchVertices)
                v.u = v.v = WHITE_UV;
            d.batchColourOnly = false;
        }
    }
    const DrawState asked = state;
    DrawState unblended = state;
    // Alpha one: any of the blends writes the source as it is.
    unblended.sourceAlpha = false, unblended.inverseSourceAlphaDestination = false, unblended.alphaTest = false;
    bool joins = false;
    if (!d.batchIndices.empty()) {
        if (full && d.batchState == unblended) {
            joins = true;
            d.batchAskedOne = d.batchAskedOne && d.batchAsked == asked;
        } else if (d.batchState == asked) {
            joins = true;
        } else if (d.batchAskedOne && d.batchAsked == asked) {
            d.batchState = asked;
            joins = true;
        }
    }
    if (!joins) {
        d.flush();
        d.batchState = full ? unblended : asked;
        d.batchAsked = asked;
        d.batchAskedOne = true;
        d.batchColourOnly = small && !d.unbatched;
    } else if (!small) {
        d.batchColourOnly = false;
    }
    if (onWhite)
        offsetU = offsetV = WHITE_UV, scaleU = scaleV = 0;
    const GLuint base = GLuint(d.batchVertices.size());
    for (int i = 0; i < count; ++i) {
        const DeviceVertex& in = vertices[i];
        d.batchVertices.push_back(
            GlVertex{in.x,
                     in.y,
                     {uint8_t(in.colour >> 16), uint8_t(in.colour >> 8), uint8_t(in.colour), uint8_t(in.colour >> 24)},
                     offsetU + in.u * scaleU,
                     offsetV + in.v * scaleV});
    }
    const int n = indices ? indexCount : count;
    auto at = [&](int i) { return base + GLuint(indices ? indices[i] : i); };
    // Strips become lists so that one call draws many of them.
    switch (primitive) {
    case DevicePrimitive::TriangleList:
        for (int i = 0; i + 2 < n; i += 3)
            d.batchIndices.insert(d.batchIndices.end(), {at(i), at(i + 1), at(i + 2)});
        break;
    case DevicePrimitive::TriangleStrip:
        for (int i = 0; i + 2 < n; ++i)
            d.batchIndices.insert(d.batchIndices.end(), {at(i), at(i + 1), at(i + 2)});
        break;
    case DevicePrimitive::LineStrip:
        for (int i = 0; i + 1 < n; ++i)
            d.batchIndices.insert(d.batchIndices.end(), {at(i), at(i + 1)});
        break;
    }
    if (d.batchIndices.empty())
        d.batchVertices.clear();
    if (d.unbatched)
        d.flush();
    return VIDEO_OK;
}

int32_t GraphicsDevice::lock(uint16_t** pixels)
{
    if (impl_->locked)
        return VIDEO_ERR_SURFACEBUSY;
    impl_->edited = true;
    // The gathered draws join the recording first: they may hide what it holds.
    impl_->flush();
    impl_->drawRecorded();
    impl_->makeCurrent();
    impl_->readBack(impl_->framebuffer, impl_->lockBuffer);
    impl_->locked = true;
    *pixels = impl_->lockBuffer.data();
    return VIDEO_OK;
}

int32_t GraphicsDevice::unlock()
{
    if (!impl_->locked)
        return VIDEO_ERR_NOTLOCKED;
    impl_->makeCurrent();
    auto& gl = impl_->gl;
    impl_->bindForUpdate(impl_->colourTexture);
    gl.pixelStorei(GL_UNPACK_ALIGNMENT, 2);
    gl.texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, impl_->width, impl_->height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                     impl_->lockBuffer.data());
    impl_->restoreBinding();
    impl_->locked = false;
    impl_->damageAll();
    return VIDEO_OK;
}

int32_t GraphicsDevice::readRect(int x, int y, int width, int height, uint16_t* out)
{
    if (!out || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > impl_->width || y + height > impl_->height)
        return VIDEO_ERR_INVALIDPARAMS;
    Impl& d = *impl_;
    d.flush();
    const int rect[4] = {x, y, width, height};
    const size_t index = d.reads.size();
    const uint64_t before = d.fingerprint;
    d.addToFingerprint(rect, sizeof rect);
    if (d.recording && index < d.readsBefore.size() && d.readsBefore[index].fingerprint == before &&
        std::equal(rect, rect + 4, d.readsBefore[index].rect)) {
        std::copy(d.readsBefore[index].pixels.begin(), d.readsBefore[index].pixels.end(), out);
        d.reads.push_back(std::move(d.readsBefore[index]));
        return VIDEO_OK;
    }
    d.drawRecorded();
    d.makeCurrent();
    d.gl.pixelStorei(GL_PACK_ALIGNMENT, 2);
    d.gl.readPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, out);
    // After a lock the back buffer holds whatever the caller wrote.
    if (!d.edited)
        d.reads.push_back(Impl::Read{before, {x, y, width, height}, std::vector<uint16_t>(out, out + size_t(width) * size_t(height))});
    return VIDEO_OK;
}

int32_t GraphicsDevice::writeRect(int x, int y, int width, int height, const uint16_t* pixels)
{
    if (!pixels || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > impl_->width ||
        y + height > impl_->height)
        return VIDEO_ERR_INVALIDPARAMS;
    Impl& d = *impl_;
    d.flush();
    const int rect[4] = {x, y, width, height};
    d.addToFingerprint(rect, sizeof rect);
    if (const int read = d.restoredRead(rect, pixels); read >= 0) {
        const uint32_t mark[2] = {0x5E57u, uint32_t(read)};
        d.addToFingerprint(mark, sizeof mark);
    } else {
        d.addToFingerprint(pixels, size_t(width) * size_t(height) * 2);
    }
    d.damageRect(x, y, x + width, y + height);
    if (d.recording) {
        Impl::Recorded r;
        r.kind = Impl::Recorded::Kind::Write;
        std::copy(rect, rect + 4, r.rect);
        r.pixels.assign(pixels, pixels + size_t(width) * size_t(height));
        d.recorded.push_back(std::move(r));
        return VIDEO_OK;
    }
    d.makeCurrent();
    d.writeNow(rect, pixels);
    return VIDEO_OK;
}

int32_t GraphicsDevice::clear(uint16_t colour)
{
    Impl& d = *impl_;
    d.flush();
    const uint32_t mark[2] = {0xC1EAu, colour};
    d.addToFingerprint(mark, sizeof mark);
    d.damageAll();
    if (d.recording) {
        Impl::Recorded r;
        r.kind = Impl::Recorded::Kind::Clear;
        r.pixels.assign(1, colour);
        d.recorded.push_back(std::move(r));
        return VIDEO_OK;
    }
    d.makeCurrent();
    d.clearNow(colour);
    return VIDEO_OK;
}

void GraphicsDevice::finish()
{
    // What is only written down so far is not waited for: it may never be drawn.
    impl_->flush();
    impl_->makeCurrent();
    impl_->gl.finish();
}

int32_t GraphicsDevice::present()
{
    Impl& d = *impl_;
    d.flush();
    const auto now = std::chrono::steady_clock::now();
    if (d.recording && d.shownRepeatable && d.fingerprint == d.shownFingerprint && now - d.shownAt < Impl::RepeatLimit) {
        d.recorded.clear();
        d.frontStale = true;
        std::fill(d.damage, d.damage + 4, 0);
        d.beginFrame();
        return VIDEO_OK;
    }
    d.drawRecorded();
    d.shownFingerprint = d.fingerprint;
    d.shownRepeatable = !d.edited;
    d.shownAt = now;
    d.beginFrame();
    d.makeCurrent();
    auto& gl = d.gl;
    d.withoutScissor();
    // The back buffer stays as it is: frames that draw only part of the
    // screen build on the one before.
    const int* r = d.damage;
    if (r[0] < r[2]) {
        gl.bindFramebuffer(GL_READ_FRAMEBUFFER_EXT, d.framebuffer);
        gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER_EXT, d.frontFramebuffer);
        gl.blitFramebuffer(r[0], r[1], r[2], r[3], r[0], r[1], r[2], r[3], GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, d.framebuffer);
        d.frontStale = true;
    }
    if (d.onWindow) {
        d.grow(d.damage, d.frontDamage[0], d.frontDamage[1], d.frontDamage[2], d.frontDamage[3]);
        d.showOnWindow(d.damage);
    }
    std::fill(d.damage, d.damage + 4, 0);
    std::fill(d.frontDamage, d.frontDamage + 4, 0);
    // Checked once a frame rather than after every call.
    if (GLenum error = gl.getError(); error != GL_NO_ERROR) {
        platformLog("Video: OpenGL error 0x%04x in the frame.\n", unsigned(error));
        return VIDEO_ERR_GENERIC;
    }
    return VIDEO_OK;
}

std::vector<uint16_t>& GraphicsDevice::front()
{
    Impl& d = *impl_;
    if (d.frontStale) {
        d.makeCurrent();
        d.readBack(d.frontFramebuffer, d.frontBuffer);
        d.frontStale = false;
        frontPixelsCopied.fetch_add(d.frontBuffer.size(), std::memory_order_relaxed);
    }
    return d.frontBuffer;
}

int32_t GraphicsDevice::readFrontRect(int x, int y, int width, int height, uint16_t* out)
{
    Impl& d = *impl_;
    if (!out || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > d.width || y + height > d.height)
        return VIDEO_ERR_INVALIDPARAMS;
    d.makeCurrent();
    // Only the read side moves: the frame being drawn keeps its target.
    d.gl.bindFramebuffer(GL_READ_FRAMEBUFFER_EXT, d.frontFramebuffer);
    d.gl.pixelStorei(GL_PACK_ALIGNMENT, 2);
    d.gl.readPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, out);
    d.gl.bindFramebuffer(GL_READ_FRAMEBUFFER_EXT, d.framebuffer);
    frontPixelsCopied.fetch_add(uint64_t(width) * uint64_t(height), std::memory_order_relaxed);
    return VIDEO_OK;
}

int32_t GraphicsDevice::writeFrontRect(int x, int y, int width, int height, const uint16_t* pixels)
{
    Impl& d = *impl_;
    if (!pixels || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > d.width || y + height > d.height)
        return VIDEO_ERR_INVALIDPARAMS;
    d.makeCurrent();
    d.bindForUpdate(d.frontTexture);
    d.gl.pixelStorei(GL_UNPACK_ALIGNMENT, 2);
    d.gl.texSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pixels);
    d.restoreBinding();
    d.frontStale = true;
    d.grow(d.frontDamage, x, y, x + width, y + height);
    frontPixelsCopied.fetch_add(uint64_t(width) * uint64_t(height), std::memory_order_relaxed);
    return VIDEO_OK;
}

int32_t GraphicsDevice::showFront()
{
    Impl& d = *impl_;
    // Off the window the visible frame is only the device's own.
    if (d.onWindow && d.frontDamage[0] < d.frontDamage[2]) {
        d.makeCurrent();
        d.withoutScissor();
        d.showOnWindow(d.frontDamage);
    }
    std::fill(d.frontDamage, d.frontDamage + 4, 0);
    return VIDEO_OK;
}

int32_t GraphicsDevice::enumerateTextureFormats(bool (*callback)(const DevicePixelFormat&, void*), void* context)
{
    if (!callback || failFormats)
        return VIDEO_ERR_GENERIC;
    if (scriptedFormats) {
        for (const DevicePixelFormat& f : *scriptedFormats)
            if (!callback(f, context))
                break;
        return VIDEO_OK;
    }
    for (const DevicePixelFormat& f : deviceFormats)
        if (!callback(f, context))
            break;
    return VIDEO_OK;
}

void GraphicsDevice::scriptTextureFormatsForTesting(const std::vector<DevicePixelFormat>* formats)
{
    scriptedFormats = formats;
}

void GraphicsDevice::failTextureFormatsForTesting(bool fail) { failFormats = fail; }

int32_t GraphicsDevice::isLost() const { return loseScreens.exchange(false) ? VIDEO_ERR_SURFACELOST : VIDEO_OK; }

void GraphicsDevice::loseScreensForTesting(bool lose) { loseScreens = lose; }

void GraphicsDevice::drawOneByOneForTesting(bool drawOneByOne) { oneByOne = drawOneByOne; }

void GraphicsDevice::drawEveryFrameForTesting(bool draw) { everyFrame = draw; }

void GraphicsDevice::keepHiddenDrawsForTesting(bool keep) { keepHidden = keep; }

uint64_t GraphicsDevice::hiddenDrawsLeftOutForTesting() { return hiddenDrawsLeftOut.load(); }

void GraphicsDevice::captureTrianglesForTesting(std::vector<CapturedVertex>* out) { capturedTriangles = out; }

uint64_t GraphicsDevice::drawCallsForTesting() { return drawCalls.load(std::memory_order_relaxed); }

uint64_t GraphicsDevice::frontPixelsCopiedForTesting() { return frontPixelsCopied.load(std::memory_order_relaxed); }

} // namespace platform
