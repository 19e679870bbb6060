// A view tree painted through the real drawing context onto the recording
// driver, and the quads it handed over, for the widgets' painting tests.
#pragma once

#include "fixtures/RecordingDriver.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/Vertex.h"
#include "game/ui/IGViewEnvironment.h"

#include <cmath>
#include <vector>

struct Quad {
    Rect at;           // on the screen
    uint32_t colour;   // ARGB8888
    bool textured;
    float u0, v0, u1, v1;
};

inline std::vector<Quad> quadsOf(const RecordingDriver& driver)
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

// The textured quads of one size, in drawing order.
inline std::vector<Quad> quadsSized(const std::vector<Quad>& qs, int32_t width, int32_t height)
{
    std::vector<Quad> out;
    for (const Quad& q : qs)
        if (q.textured && q.at.width == width && q.at.height == height)
            out.push_back(q);
    return out;
}

class QuadRig {
public:
    QuadRig()
    {
        painter.setDisplaySize(400, 300);
        painter.init(&driver);
        root.setPaintDevice(&painter);
    }
    std::vector<Quad> paint()
    {
        driver.primitives.clear();
        root.repaint();
        return quadsOf(driver);
    }

    RecordingDriver driver;
    InGamePainterEnvironment painter;
    IGViewEnvironment root{{0, 0, 400, 300}};
};
