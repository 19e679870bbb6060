// A view tree painted through the real drawing context onto an accelerated
// driver that records what it is handed and draws nothing.
#pragma once

#include "FixtureFont.h"
#include "ProbeView.h"

#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/Vertex.h"
#include "game/ui/FontCache.h"

#include "fixtures/RecordingDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

struct Quad {
    Rect at;           // on the screen
    uint32_t colour;   // ARGB8888
    bool textured;
    float u0, v0, u1, v1;
};

// A view that draws with the paint functions whatever the test asks.
class Canvas : public IGCaptionView {
public:
    Canvas(IGViewBase* parent, const Rect& rect) : IGCaptionView(3, parent, rect, "") {}
    void onPaint() override
    {
        PaintContext pc;
        environment->getPaint(this, pc, viewportClip);
        if (draw)
            draw(pc);
    }
    std::function<void(const PaintContext&)> draw;
};

class PaintCalls : public testing::Test {
protected:
    PaintCalls()
    {
        painter.setDisplaySize(400, 300);
        painter.init(&driver);
        root.setPaintDevice(&painter);
        defaultFont = &font;
    }
    ~PaintCalls() override
    {
        defaultFont = nullptr;
        delete root.firstChild;
    }
    // Paints the tree and answers the quads the driver got.
    std::vector<Quad> paint()
    {
        driver.primitives.clear();
        root.repaint();
        return quads();
    }
    std::vector<Quad> quads() const
    {
        std::vector<Quad> out;
        for (const auto& p : driver.primitives) {
            if (p.vertices.size() != 4)
                continue;
            const TexturedVertex& a = p.vertices[0];
            const TexturedVertex& d = p.vertices[3];
            bool textured = p.format == VERTEX_FORMAT_TEXTURED;
            // Pictures are placed half a pixel up and left, rectangles are not.
            float shift = textured ? 0.5f : 0.0f;
            int32_t x = int32_t(std::lround(a.x + shift)), y = int32_t(std::lround(a.y + shift));
            out.push_back({{x, y, int32_t(std::lround(d.x + shift)) - x, int32_t(std::lround(d.y + shift)) - y},
                           a.colour, textured, a.u, a.v, d.u, d.v});
        }
        return out;
    }
    Canvas* canvas(const Rect& r, std::function<void(const PaintContext&)> draw)
    {
        auto* c = new Canvas(&root, r);
        c->draw = std::move(draw);
        return c;
    }

    RecordingDriver driver;
    InGamePainterEnvironment painter;
    IGViewEnvironment root{{0, 0, 400, 300}};
    FixtureFont font;
};

inline std::vector<Point<int>> corners(const std::vector<Quad>& qs)
{
    std::vector<Point<int>> out;
    for (const Quad& q : qs)
        out.push_back({q.at.x, q.at.y});
    return out;
}

using Points = std::vector<Point<int>>;

// The textured quads of one size, in drawing order.
inline std::vector<Quad> quadsSized(const std::vector<Quad>& qs, int32_t width, int32_t height)
{
    std::vector<Quad> out;
    for (const Quad& q : qs)
        if (q.textured && q.at.width == width && q.at.height == height)
            out.push_back(q);
    return out;
}
