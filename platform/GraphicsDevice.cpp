#include "platform/GraphicsDevice.h"

#include "platform/PlatformLog.h"
#include "platform/Window.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

std::atomic<bool> loseScreens{false};
std::atomic<bool> failFormats{false};
const std::vector<DevicePixelFormat>* scriptedFormats = nullptr;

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

} // namespace

struct GraphicsDevice::Impl {
    Window* window = nullptr;
    SDL_Window* glWindow = nullptr;
    SDL_GLContext context = nullptr;
    GlFunctions gl{};
    GLuint framebuffer = 0;
    GLuint colourTexture = 0;
    int width = 0;
    int height = 0;
    uint32_t budget = 1024;
    uint32_t liveTextures = 0;
    GLuint boundTexture = 0;
    bool locked = false;
    bool wrap = false;
    bool linear = false;
    std::vector<uint16_t> lockBuffer;
    std::vector<uint16_t> frontBuffer;
    std::vector<uint8_t> scratch;

    void makeCurrent()
    {
        if (SDL_GL_GetCurrentContext() != context)
            SDL_GL_MakeCurrent(glWindow, context);
    }

    void readBack(std::vector<uint16_t>& out)
    {
        out.resize(size_t(width) * size_t(height));
        gl.pixelStorei(GL_PACK_ALIGNMENT, 2);
        gl.readPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, out.data());
    }

    void release()
    {
        if (context) {
            makeCurrent();
            if (framebuffer)
                gl.deleteFramebuffers(1, &framebuffer);
            if (colourTexture)
                gl.deleteTextures(1, &colourTexture);
            SDL_GL_MakeCurrent(glWindow, nullptr);
            SDL_GL_DeleteContext(context);
        }
        if (glWindow)
            SDL_DestroyWindow(glWindow);
        context = nullptr;
        glWindow = nullptr;
    }
};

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
    impl->width = width;
    impl->height = height;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    impl->glWindow = SDL_CreateWindow("zk3-gl", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!impl->glWindow) {
        platformLog("Video: no OpenGL window (%s).\n", SDL_GetError());
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->glWindow);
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
    gl.genTextures(1, &impl->colourTexture);
    gl.bindTexture(GL_TEXTURE_2D, impl->colourTexture);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    gl.bindTexture(GL_TEXTURE_2D, 0);
    gl.genFramebuffers(1, &impl->framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, impl->framebuffer);
    gl.framebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, impl->colourTexture, 0);
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT) {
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
    gl.blendFunc(GL_ONE, GL_ZERO);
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
    impl->frontBuffer.assign(size_t(width) * size_t(height), 0);
    auto device = std::unique_ptr<GraphicsDevice>(new GraphicsDevice(std::move(impl)));
    device->setColourOperation(StageOperation::Texture);
    device->setAlphaOperation(StageOperation::Texture);
    device->setTextureWrap(false);
    device->setLinearFilter(false);
    return device;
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
    if (impl_->liveTextures >= impl_->budget)
        return VIDEO_ERR_OUTOFVIDEOMEMORY;
    impl_->makeCurrent();
    auto& gl = impl_->gl;
    GLuint texture = 0;
    gl.genTextures(1, &texture);
    gl.bindTexture(GL_TEXTURE_2D, texture);
    gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA4, width, height, 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, nullptr);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.bindTexture(GL_TEXTURE_2D, impl_->boundTexture);
    if (gl.getError() != GL_NO_ERROR) {
        gl.deleteTextures(1, &texture);
        return VIDEO_ERR_OUTOFVIDEOMEMORY;
    }
    ++impl_->liveTextures;
    *id = texture;
    return VIDEO_OK;
}

void GraphicsDevice::destroyTexture(uint32_t id)
{
    if (!id)
        return;
    impl_->makeCurrent();
    GLuint texture = id;
    if (impl_->boundTexture == texture)
        bindTexture(0);
    impl_->gl.deleteTextures(1, &texture);
    --impl_->liveTextures;
}

int32_t GraphicsDevice::uploadTexture(uint32_t id, const uint16_t* pixels, int pitch)
{
    if (!id || !pixels || pitch <= 0 || pitch % 2)
        return VIDEO_ERR_INVALIDPARAMS;
    impl_->makeCurrent();
    auto& gl = impl_->gl;
    gl.bindTexture(GL_TEXTURE_2D, id);
    GLint width = 0, height = 0;
    using GetLevel = void(APIENTRY*)(GLenum, GLint, GLenum, GLint*);
    static GetLevel getLevel = reinterpret_cast<GetLevel>(SDL_GL_GetProcAddress("glGetTexLevelParameteriv"));
    getLevel(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    getLevel(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    gl.pixelStorei(GL_UNPACK_ALIGNMENT, 2);
    gl.pixelStorei(GL_UNPACK_ROW_LENGTH, pitch / 2);
    gl.texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, pixels);
    gl.pixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.bindTexture(GL_TEXTURE_2D, impl_->boundTexture);
    return gl.getError() == GL_NO_ERROR ? VIDEO_OK : VIDEO_ERR_GENERIC;
}

int32_t GraphicsDevice::bindTexture(uint32_t id)
{
    impl_->makeCurrent();
    auto& gl = impl_->gl;
    impl_->boundTexture = id;
    gl.bindTexture(GL_TEXTURE_2D, id);
    if (id)
        gl.enable(GL_TEXTURE_2D);
    else
        gl.disable(GL_TEXTURE_2D);
    return VIDEO_OK;
}

void GraphicsDevice::setBlend(bool sourceAlpha, bool inverseSourceAlphaDestination)
{
    impl_->makeCurrent();
    impl_->gl.blendFunc(sourceAlpha ? GL_SRC_ALPHA : GL_ONE, inverseSourceAlphaDestination ? GL_ONE_MINUS_SRC_ALPHA : GL_ZERO);
}

void GraphicsDevice::setColourOperation(StageOperation operation)
{
    impl_->makeCurrent();
    impl_->gl.texEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, combineOf(operation));
    impl_->gl.texEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, sourceOf(operation));
}

void GraphicsDevice::setAlphaOperation(StageOperation operation)
{
    impl_->makeCurrent();
    impl_->gl.texEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, combineOf(operation));
    impl_->gl.texEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, sourceOf(operation));
}

// Wrap and filter are texture parameters in OpenGL but stage states for the
// drivers, so they are applied to the bound texture at each draw.
void GraphicsDevice::setTextureWrap(bool wrap) { impl_->wrap = wrap; }

void GraphicsDevice::setLinearFilter(bool linear) { impl_->linear = linear; }

int32_t GraphicsDevice::setViewport(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > impl_->width || y + height > impl_->height)
        return VIDEO_ERR_INVALIDPARAMS;
    impl_->makeCurrent();
    auto& gl = impl_->gl;
    if (x == 0 && y == 0 && width == impl_->width && height == impl_->height) {
        gl.disable(GL_SCISSOR_TEST);
    } else {
        gl.enable(GL_SCISSOR_TEST);
        gl.scissor(x, y, width, height);
    }
    return VIDEO_OK;
}

int32_t GraphicsDevice::draw(DevicePrimitive primitive, const DeviceVertex* vertices, int count, const uint16_t* indices,
                             int indexCount)
{
    if (!vertices || count <= 0 || (indices && indexCount <= 0))
        return VIDEO_ERR_INVALIDPARAMS;
    if (indices)
        for (int i = 0; i < indexCount; ++i)
            if (indices[i] >= count)
                return VIDEO_ERR_INVALIDPARAMS;
    impl_->makeCurrent();
    auto& gl = impl_->gl;
    if (impl_->boundTexture) {
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, impl_->wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, impl_->wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, impl_->linear ? GL_LINEAR : GL_NEAREST);
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, impl_->linear ? GL_LINEAR : GL_NEAREST);
    }
    // OpenGL 2.1 takes colours as R, G, B, A bytes; the drivers give ARGB words.
    struct GlVertex {
        float x, y;
        uint8_t rgba[4];
        float u, v;
    };
    auto& scratch = impl_->scratch;
    scratch.resize(sizeof(GlVertex) * size_t(count));
    auto* out = reinterpret_cast<GlVertex*>(scratch.data());
    for (int i = 0; i < count; ++i) {
        const DeviceVertex& in = vertices[i];
        out[i] = GlVertex{in.x,
                          in.y,
                          {uint8_t(in.colour >> 16), uint8_t(in.colour >> 8), uint8_t(in.colour), uint8_t(in.colour >> 24)},
                          in.u,
                          in.v};
    }
    gl.vertexPointer(2, GL_FLOAT, sizeof(GlVertex), &out[0].x);
    gl.colorPointer(4, GL_UNSIGNED_BYTE, sizeof(GlVertex), out[0].rgba);
    gl.texCoordPointer(2, GL_FLOAT, sizeof(GlVertex), &out[0].u);
    GLenum mode = primitive == DevicePrimitive::TriangleStrip ? GL_TRIANGLE_STRIP
                  : primitive == DevicePrimitive::LineStrip   ? GL_LINE_STRIP
                                                              : GL_TRIANGLES;
    if (indices)
        gl.drawElements(mode, indexCount, GL_UNSIGNED_SHORT, indices);
    else
        gl.drawArrays(mode, 0, count);
    return gl.getError() == GL_NO_ERROR ? VIDEO_OK : VIDEO_ERR_GENERIC;
}

int32_t GraphicsDevice::lock(uint16_t** pixels)
{
    if (impl_->locked)
        return VIDEO_ERR_SURFACEBUSY;
    impl_->makeCurrent();
    impl_->readBack(impl_->lockBuffer);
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
    gl.bindTexture(GL_TEXTURE_2D, impl_->colourTexture);
    gl.pixelStorei(GL_UNPACK_ALIGNMENT, 2);
    gl.texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, impl_->width, impl_->height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                     impl_->lockBuffer.data());
    gl.bindTexture(GL_TEXTURE_2D, impl_->boundTexture);
    impl_->locked = false;
    return VIDEO_OK;
}

int32_t GraphicsDevice::readRect(int x, int y, int width, int height, uint16_t* out)
{
    if (!out || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > impl_->width || y + height > impl_->height)
        return VIDEO_ERR_INVALIDPARAMS;
    impl_->makeCurrent();
    impl_->gl.pixelStorei(GL_PACK_ALIGNMENT, 2);
    impl_->gl.readPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, out);
    return VIDEO_OK;
}

int32_t GraphicsDevice::writeRect(int x, int y, int width, int height, const uint16_t* pixels)
{
    if (!pixels || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > impl_->width ||
        y + height > impl_->height)
        return VIDEO_ERR_INVALIDPARAMS;
    impl_->makeCurrent();
    auto& gl = impl_->gl;
    gl.bindTexture(GL_TEXTURE_2D, impl_->colourTexture);
    gl.pixelStorei(GL_UNPACK_ALIGNMENT, 2);
    gl.texSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pixels);
    gl.bindTexture(GL_TEXTURE_2D, impl_->boundTexture);
    return VIDEO_OK;
}

int32_t GraphicsDevice::clear(uint16_t colour)
{
    impl_->makeCurrent();
    auto& gl = impl_->gl;
    gl.disable(GL_SCISSOR_TEST);
    gl.clearColor(float(colour >> 11) / 31.0f, float((colour >> 5) & 63) / 63.0f, float(colour & 31) / 31.0f, 1);
    gl.clear(GL_COLOR_BUFFER_BIT);
    return VIDEO_OK;
}

void GraphicsDevice::finish()
{
    impl_->makeCurrent();
    impl_->gl.finish();
}

int32_t GraphicsDevice::present()
{
    impl_->makeCurrent();
    impl_->readBack(impl_->frontBuffer);
    return showFront();
}

std::vector<uint16_t>& GraphicsDevice::front() { return impl_->frontBuffer; }

int32_t GraphicsDevice::showFront()
{
    SDL_Window* target = impl_->window ? static_cast<SDL_Window*>(impl_->window->sdlWindow()) : nullptr;
    if (!target)
        return VIDEO_OK;
    SDL_Surface* surface = SDL_GetWindowSurface(target);
    if (!surface)
        return VIDEO_ERR_GENERIC;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(impl_->frontBuffer.data(), impl_->width, impl_->height, 16,
                                                             impl_->width * 2, SDL_PIXELFORMAT_RGB565);
    if (!source)
        return VIDEO_ERR_GENERIC;
    int rc = (source->w == surface->w && source->h == surface->h) ? SDL_BlitSurface(source, nullptr, surface, nullptr)
                                                                  : SDL_BlitScaled(source, nullptr, surface, nullptr);
    SDL_FreeSurface(source);
    return rc == 0 && SDL_UpdateWindowSurface(target) == 0 ? VIDEO_OK : VIDEO_ERR_GENERIC;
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

} // namespace platform
