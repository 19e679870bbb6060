// The anchor of the frame benchmarks: a bare OpenGL 2.1 loop on the same
// renderer, 1024 x 768, drawing `layers` screens of 128 x 128 textured quads
// (alpha test, source-alpha blending, modulate) from one texture in one call
// and swapping; or, like for like, the very triangles a frame of ours drew,
// with their texture coordinates on one page of the same size, in one call,
// sampled nearest or, as the map view samples, bilinear.
// What our path costs shows as its ratio to this.
#pragma once

#include "platform/GraphicsDevice.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace bare {

struct Vertex {
    float x, y;
    uint8_t rgba[4];
    float u, v;
};

// The bare loop's window, texture page and quads.
class Scene {
public:
    // A hidden window on the offscreen driver, or with `visible` one on the
    // display of DISPLAY. False when there is no OpenGL 2.1 context.
    bool open(int layers, bool visible = false)
    {
        if (!start(visible))
            return false;
        for (int layer = 0; layer < layers; ++layer)
            for (int i = 0; i < 48; ++i) {
                float x = float(i % 8 * 128) - 0.5f, y = float(i / 8 * 128) - 0.5f;
                float u = float(i % 16 * 128) / page, v = float(i / 16 * 128) / page, s = 128.0f / page;
                Vertex a{x, y, {255, 255, 255, 255}, u, v}, b{x + 128, y, {255, 255, 255, 255}, u + s, v};
                Vertex c{x, y + 128, {255, 255, 255, 255}, u, v + s}, d{x + 128, y + 128, {255, 255, 255, 255}, u + s, v + s};
                quads.insert(quads.end(), {a, b, c, b, c, d});
            }
        return true;
    }
    // Triangles as a frame of ours drew them, three vertices each.
    bool open(std::vector<Vertex> triangles, bool bilinear = false)
    {
        filter = bilinear ? GL_LINEAR : GL_NEAREST;
        if (!start(false))
            return false;
        quads = std::move(triangles);
        return !quads.empty();
    }
    // One frame: clear, every quad in one call, swap.
    void draw()
    {
        glClear(GL_COLOR_BUFFER_BIT);
        glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &quads[0].x);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), quads[0].rgba);
        glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &quads[0].u);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(quads.size()));
        SDL_GL_SwapWindow(window);
    }
    size_t quadCount() const { return quads.size() / 6; }
    ~Scene()
    {
        if (context) {
            glDeleteTextures(1, &texture);
            SDL_GL_MakeCurrent(window, nullptr);
            SDL_GL_DeleteContext(context);
        }
        if (window)
            SDL_DestroyWindow(window);
    }

    static constexpr int width = 1024, height = 768;

private:
    static constexpr int page = 2048;

    bool start(bool visible)
    {
        setenv("ZK3_HEADLESS", "1", 1);
        if (!SDL_WasInit(SDL_INIT_VIDEO)) {
            if (!visible)
                SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            SDL_InitSubSystem(SDL_INIT_VIDEO);
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        window = SDL_CreateWindow("bare", 0, 0, width, height, SDL_WINDOW_OPENGL | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN));
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!context)
            return false;
        SDL_GL_MakeCurrent(window, context);
        // 48 tiles of the same pattern the driver benchmark draws, on one page.
        std::vector<uint16_t> pixels(size_t(page) * page);
        for (int y = 0; y < page; ++y)
            for (int x = 0; x < page; ++x)
                pixels[size_t(y) * page + x] = uint16_t(((x + y) % 16) << 12 | ((x * 3) & 15) << 8 | (y & 15) << 4 | 7);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA4, page, page, 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GEQUAL, 16.0f / 255.0f);
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-0.5, width - 0.5, height - 0.5, -0.5, -1, 1);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        return true;
    }

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint texture = 0;
    GLint filter = GL_NEAREST;
    std::vector<Vertex> quads;
};

inline void frames(benchmark::State& state, Scene& scene)
{
    for (auto _ : state) {
        scene.draw();
        glFinish();
    }
    state.counters["quads"] = double(scene.quadCount());
}

inline void frames(benchmark::State& state, int layers)
{
    Scene scene;
    if (!scene.open(layers)) {
        state.SkipWithError("no OpenGL 2.1 context");
        return;
    }
    frames(state, scene);
}

// Like for like: triangles captured from one of our frames, drawn bare.
inline void frames(benchmark::State& state, const std::vector<platform::GraphicsDevice::CapturedVertex>& triangles,
                   bool bilinear = false)
{
    std::vector<Vertex> vertices;
    vertices.reserve(triangles.size());
    for (const auto& t : triangles)
        vertices.push_back({t.x, t.y, {t.rgba[0], t.rgba[1], t.rgba[2], t.rgba[3]}, t.u, t.v});
    Scene scene;
    if (!scene.open(std::move(vertices), bilinear)) {
        state.SkipWithError("no OpenGL 2.1 context or no triangles");
        return;
    }
    frames(state, scene);
}

} // namespace bare
