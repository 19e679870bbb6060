/*
 * Keeps one bit per pixel in rows of 64-bit words, fills it from triangles and rectangles, then
 * answers whether every pixel a later draw could reach is already set. Writing and testing share
 * their machinery: rowSpan turns a triangle's three edge conditions into the run of integer
 * centres it holds on one row, and setSpan or spanSet applies that run to the bits. Writing
 * tightens each outer edge by Tolerance, so only centres clearly inside count; testing loosens
 * every edge by the same amount and widens boxes. Positions that are not finite or lie beyond Far
 * are skipped when writing, and make a test demand the whole clip. reset must come first, as it
 * sizes and clears the bits.
 */
#include "platform/GraphicsDeviceCover.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// Rounding in the rasteriser's own transform moves an edge by far less.
constexpr double Tolerance = 1.0 / 64;
// Beyond this a position is not trusted to come out where it says.
constexpr float Far = 1e6f;

struct Vec {
    double x, y;
};

// Reads the x and y floats of vertex `index`, which start index * stride bytes past `positions`.
Vec at(const float* positions, size_t stride, uint32_t index)
{
    const auto* p = reinterpret_cast<const float*>(reinterpret_cast<const unsigned char*>(positions) + index * stride);
    return {p[0], p[1]};
}

bool trusted(Vec v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::fabs(v.x) < Far && std::fabs(v.y) < Far; }

// One side of an edge as a condition on a row's centres: f(x) >= bound, or
// > bound when strict, where f is the edge function, positive inside.
struct Side {
    Vec a, b;
    double sign;
    double bound;
    bool strict;
    // With sign taken from the triangle's signed area, every inside point gives a positive value;
    // divided by the edge's length the value is the distance from the edge, which is why the
    // bounds below are Tolerance times that length.
    double f(double x, double y) const { return sign * ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)); }
    bool holds(double x, double y) const { return strict ? f(x, y) > bound : f(x, y) >= bound; }
};

// The centres of row y that meet all three sides, narrowed into [left, right].
void rowSpan(const Side sides[3], int y, int& left, int& right)
{
    for (int i = 0; i < 3 && left <= right; ++i) {
        const Side& s = sides[i];
        const double k = -s.sign * (s.b.y - s.a.y);
        // A horizontal edge gives the same f all along the row, so one test at any x keeps or
        // drops the whole row.
        if (k == 0) {
            if (!s.holds(s.a.x, y))
                right = left - 1;
            continue;
        }
        // The division rounds; the exact test settles the centre at the limit.
        const double limit = (s.bound - s.f(0, y)) / k;
        if (!std::isfinite(limit))
            continue;
        if (k > 0) {
            double x = std::ceil(limit);
            if (x > right) {
                right = left - 1;
                continue;
            }
            // Example: the exact limit is 5 but the division gives 5.0000001, so ceil gives 6;
            // starting at 5 finds that centre 5 holds, and left becomes 5 rather than 6. The max
            // keeps the start at or above left.
            x = std::max(x, double(left) + 1) - 1;
            while (x <= right && !s.holds(x, y))
                ++x;
            left = std::max(left, int(x));
        } else {
            double x = std::floor(limit);
            if (x < left) {
                right = left - 1;
                continue;
            }
            x = std::min(x, double(right) - 1) + 1;
            while (x >= left && !s.holds(x, y))
                --x;
            right = std::min(right, int(x));
        }
    }
}

// An edge named by the float bit patterns of its two ends in order, so that the same edge reached
// from two triangles matches exactly.
struct EdgeKey {
    uint64_t from, to;
    bool operator<(const EdgeKey& o) const { return from != o.from ? from < o.from : to < o.to; }
    bool operator==(const EdgeKey& o) const = default;
};

// Packs the bits of x above those of y; the corners were read as floats, so narrowing back loses
// nothing and equal corners give equal keys.
uint64_t bitsOf(Vec v)
{
    const float x = float(v.x), y = float(v.y);
    uint32_t bx, by;
    std::memcpy(&bx, &x, 4);
    std::memcpy(&by, &y, 4);
    return uint64_t(bx) << 32 | by;
}

// The edge a to b with the inside on its left (1) or right (2) once its ends are put in order.
std::pair<EdgeKey, uint64_t> keyOf(Vec a, Vec b, double sign)
{
    uint64_t ka = bitsOf(a), kb = bitsOf(b);
    bool leftInside = sign > 0;
    // Ordering the ends makes a-to-b and b-to-a one key; walking the edge the other way puts the
    // inside on the other side, hence the flip.
    if (kb < ka) {
        std::swap(ka, kb);
        leftInside = !leftInside;
    }
    return {{ka, kb}, leftInside ? 1u : 2u};
}

double orientation(Vec a, Vec b, Vec c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// The corners of the triangle whose indices start at `first`, with twice its
// signed area.
struct Triangle {
    Vec v[3];
    double area;
    bool trusted;
};

Triangle triangleAt(const float* positions, size_t stride, const uint32_t* indices, size_t first)
{
    Triangle t{{at(positions, stride, indices[first]), at(positions, stride, indices[first + 1]),
                at(positions, stride, indices[first + 2])},
               0,
               false};
    t.area = orientation(t.v[0], t.v[1], t.v[2]);
    t.trusted = trusted(t.v[0]) && trusted(t.v[1]) && trusted(t.v[2]);
    return t;
}

// Calls `each` with every triangle that can make a pixel and comes out where it says.
template <typename Each>
void forSolidTriangles(const float* positions, size_t stride, const uint32_t* indices, size_t indexCount, Each each)
{
    // Only whole groups of three indices count; one or two trailing indices are ignored.
    for (size_t first = 0; first + 2 < indexCount; first += 3) {
        const Triangle t = triangleAt(positions, stride, indices, first);
        if (t.area != 0 && t.trusted)
            each(t);
    }
}

// The pixel centres in a triangle's box widened by `margin`, within the clip.
struct CentreBox {
    int left, top, right, bottom;
};

// Example: corners spanning x 2.3 to 7.0 with margin 0 give centres 3 through 7, then cut to
// clip[0] to clip[2] - 1; the box is empty when left > right or top > bottom.
CentreBox centresOf(const Vec v[3], double margin, const int clip[4])
{
    const double top = std::min({v[0].y, v[1].y, v[2].y}) - margin;
    const double bottom = std::max({v[0].y, v[1].y, v[2].y}) + margin;
    const double left = std::min({v[0].x, v[1].x, v[2].x}) - margin;
    const double right = std::max({v[0].x, v[1].x, v[2].x}) + margin;
    return {std::max(clip[0], int(std::ceil(left))), std::max(clip[1], int(std::ceil(top))),
            std::min(clip[2] - 1, int(std::floor(right))), std::min(clip[3] - 1, int(std::floor(bottom)))};
}

} // namespace

void CoverMask::reset(int width, int height)
{
    // Negative sizes become zero and leave no bits; each row takes ceil(width / 64) words, so
    // width 100 gives 2.
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    words_ = (width_ + 63) / 64;
    bits_.assign(size_t(words_) * size_t(height_), 0);
    empty_ = true;
}

void CoverMask::coverAll() { coverRect(0, 0, width_, height_); }

void CoverMask::setSpan(int y, int left, int right)
{
    // Right is inclusive here; the span is cut to the row before any bit is touched.
    left = std::max(left, 0), right = std::min(right, width_ - 1);
    if (y < 0 || y >= height_ || left > right)
        return;
    empty_ = false;
    uint64_t* row = bits_.data() + size_t(y) * size_t(words_);
    const int first = left / 64, last = right / 64;
    // Example: left 3 and right 5 in one word give head bits 3 and up and tail bits 0 to 5, so
    // only bits 3 to 5 are set.
    const uint64_t headMask = ~uint64_t(0) << (left % 64);
    const uint64_t tailMask = ~uint64_t(0) >> (63 - right % 64);
    if (first == last) {
        row[first] |= headMask & tailMask;
        return;
    }
    row[first] |= headMask;
    for (int w = first + 1; w < last; ++w)
        row[w] = ~uint64_t(0);
    row[last] |= tailMask;
}

bool CoverMask::spanSet(int y, int left, int right) const
{
    left = std::max(left, 0), right = std::min(right, width_ - 1);
    // A span cut away to nothing counts as set, so pixels outside the mask never make a test fail.
    if (y < 0 || y >= height_ || left > right)
        return true;
    const uint64_t* row = bits_.data() + size_t(y) * size_t(words_);
    const int first = left / 64, last = right / 64;
    const uint64_t headMask = ~uint64_t(0) << (left % 64);
    const uint64_t tailMask = ~uint64_t(0) >> (63 - right % 64);
    if (first == last)
        return (row[first] & headMask & tailMask) == (headMask & tailMask);
    if ((row[first] & headMask) != headMask || (row[last] & tailMask) != tailMask)
        return false;
    for (int w = first + 1; w < last; ++w)
        if (row[w] != ~uint64_t(0))
            return false;
    return true;
}

void CoverMask::coverRect(int left, int top, int right, int bottom)
{
    // Turns the half-open rectangle into inclusive spans and clips the rows to the mask.
    for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y)
        setSpan(y, left, right - 1);
}

bool CoverMask::coversRect(int left, int top, int right, int bottom) const
{
    for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y)
        if (!spanSet(y, left, right - 1))
            return false;
    return true;
}

void CoverMask::coverTriangles(const float* positions, size_t stride, const uint32_t* indices, size_t indexCount,
                               const int clip[4])
{
    // Edges that two triangles share from opposite sides.
    std::vector<std::pair<EdgeKey, uint64_t>> edges;
    edges.reserve(indexCount / 3 * 3);
    forSolidTriangles(positions, stride, indices, indexCount, [&](const Triangle& t) {
        for (int i = 0; i < 3; ++i)
            edges.push_back(keyOf(t.v[i], t.v[(i + 1) % 3], t.area > 0 ? 1 : -1));
    });
    // Sorting by key alone puts every record of one edge together; the loop below folds each group
    // into one entry, ORing the side bits, so 3 means the edge was met from both sides.
    std::sort(edges.begin(), edges.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t kept = 0;
    for (size_t i = 0; i < edges.size();) {
        uint64_t sides = 0;
        size_t j = i;
        for (; j < edges.size() && edges[j].first == edges[i].first; ++j)
            sides |= edges[j].second;
        edges[kept++] = {edges[i].first, sides};
        i = j;
    }
    edges.resize(kept);
    // Binary search over the merged, sorted edges.
    auto shared = [&](const EdgeKey& key) {
        auto it = std::lower_bound(edges.begin(), edges.end(), key,
                                   [](const auto& e, const EdgeKey& k) { return e.first < k; });
        return it != edges.end() && it->first == key && it->second == 3;
    };

    forSolidTriangles(positions, stride, indices, indexCount, [&](const Triangle& t) {
        const double sign = t.area > 0 ? 1 : -1;
        Side sides[3];
        for (int i = 0; i < 3; ++i) {
            const Vec a = t.v[i], b = t.v[(i + 1) % 3];
            // A shared edge keeps centres exactly on it, since one of its two triangles writes
            // them; an outer edge keeps only centres more than Tolerance pixels inside, so for an
            // edge 10 long the bound on f is 10 / 64.
            if (shared(keyOf(a, b, sign).first))
                sides[i] = {a, b, sign, 0, false};
            else
                sides[i] = {a, b, sign, Tolerance * std::hypot(b.x - a.x, b.y - a.y), true};
        }
        const CentreBox box = centresOf(t.v, 0, clip);
        for (int y = box.top; y <= box.bottom; ++y) {
            int l = box.left, r = box.right;
            rowSpan(sides, y, l, r);
            if (l <= r)
                setSpan(y, l, r);
        }
    });
}

bool CoverMask::coversTriangles(const float* positions, size_t stride, const uint32_t* indices, size_t indexCount,
                                const int clip[4]) const
{
    for (size_t first = 0; first + 2 < indexCount; first += 3) {
        const Triangle t = triangleAt(positions, stride, indices, first);
        // A triangle that may not land where its corners say could reach any pixel of the clip.
        if (!t.trusted) {
            if (!coversRect(clip[0], clip[1], clip[2], clip[3]))
                return false;
            continue;
        }
        Side sides[3];
        for (int i = 0; i < 3; ++i) {
            const Vec a = t.v[i], b = t.v[(i + 1) % 3];
            // Loosened sides: a centre up to Tolerance outside an edge counts as reachable, and
            // the box below grows by the same amount.
            sides[i] = {a, b, t.area > 0 ? 1.0 : -1.0, -Tolerance * std::hypot(b.x - a.x, b.y - a.y), false};
        }
        const CentreBox box = centresOf(t.v, Tolerance, clip);
        for (int y = box.top; y <= box.bottom; ++y) {
            int l = box.left, r = box.right;
            // A flat triangle makes no pixel, but its box is the safe answer.
            if (t.area != 0)
                rowSpan(sides, y, l, r);
            if (l <= r && !spanSet(y, l, r))
                return false;
        }
    }
    return true;
}

bool CoverMask::coversLines(const float* positions, size_t stride, const uint32_t* indices, size_t indexCount,
                            const int clip[4]) const
{
    // Indices are taken in pairs, one segment each; a trailing single index is ignored.
    for (size_t t = 0; t + 1 < indexCount; t += 2) {
        const Vec a = at(positions, stride, indices[t]), b = at(positions, stride, indices[t + 1]);
        if (!trusted(a) || !trusted(b)) {
            if (!coversRect(clip[0], clip[1], clip[2], clip[3]))
                return false;
            continue;
        }
        // The segment's box grows by one pixel plus Tolerance each way for the line's width, then
        // is cut to the clip; an empty row range leaves coversRect true.
        const int left = std::max(clip[0], int(std::ceil(std::min(a.x, b.x) - 1 - Tolerance)));
        const int right = std::min(clip[2] - 1, int(std::floor(std::max(a.x, b.x) + 1 + Tolerance)));
        const int top = std::max(clip[1], int(std::ceil(std::min(a.y, b.y) - 1 - Tolerance)));
        const int bottom = std::min(clip[3] - 1, int(std::floor(std::max(a.y, b.y) + 1 + Tolerance)));
        if (left <= right && !coversRect(left, top, right + 1, bottom + 1))
            return false;
    }
    return true;
}

} // namespace platform
