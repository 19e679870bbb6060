// What later draws certainly write, and whether an earlier draw lies wholly
// under it: pixel (x, y) has its centre at (x, y).
#include "platform/GraphicsDeviceCover.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <vector>

namespace {

// Two packed floats, so a stride of sizeof(CoverPoint) steps from one x to the next.
struct CoverPoint {
    float x, y;
};

// Triangles given corner by corner, three corners each.
struct CoverTriangles {
    // Indices run 0, 1, 2, … in order, so each run of three corners forms one triangle.
    CoverTriangles(std::initializer_list<CoverPoint> corners) : points(corners)
    {
        for (uint32_t i = 0; i < points.size(); ++i)
            indices.push_back(i);
    }
    std::vector<CoverPoint> points;
    std::vector<uint32_t> indices;
};

// Mask width and height. WholeTarget clips to the whole 32 by 32 mask.
constexpr int CoverSize = 32;
constexpr int WholeTarget[4] = {0, 0, CoverSize, CoverSize};

void cover(platform::CoverMask& mask, const CoverTriangles& t, const int clip[4] = WholeTarget)
{
    // Hands over the first x with the stride and index count. t must hold at least one point.
    mask.coverTriangles(&t.points[0].x, sizeof(CoverPoint), t.indices.data(), t.indices.size(), clip);
}

bool covers(const platform::CoverMask& mask, const CoverTriangles& t, const int clip[4] = WholeTarget)
{
    return mask.coversTriangles(&t.points[0].x, sizeof(CoverPoint), t.indices.data(), t.indices.size(), clip);
}

// The square of pixels 0..9 as two triangles that share its diagonal.
const CoverTriangles TenSquare{{-0.5f, -0.5f}, {9.5f, -0.5f}, {-0.5f, 9.5f},
                               {-0.5f, 9.5f},  {9.5f, -0.5f}, {9.5f, 9.5f}};

} // namespace

TEST(CoverMask, triangles_cover_the_centres_inside_and_their_shared_edge_within_the_clip)
{
    platform::CoverMask mask;
    mask.reset(CoverSize, CoverSize);
    cover(mask, TenSquare);
    // The rectangle's end is exclusive: (0, 0, 10, 10) is pixels 0..9, and one more column or row
    // reaches the uncovered pixel 10.
    EXPECT_TRUE(mask.coversRect(0, 0, 10, 10));
    EXPECT_FALSE(mask.coversRect(0, 0, 11, 10));
    EXPECT_FALSE(mask.coversRect(0, 0, 10, 11));

    // Alone, a triangle leaves the centres on its diagonal: another triangle may draw them.
    mask.reset(CoverSize, CoverSize);
    cover(mask, CoverTriangles{{-0.5f, -0.5f}, {9.5f, -0.5f}, {-0.5f, 9.5f}});
    // The diagonal runs along x + y = 9, so centre (8, 0) is inside, while (9, 0) and (0, 9) lie
    // on the edge.
    EXPECT_TRUE(mask.coversRect(8, 0, 9, 1));
    EXPECT_FALSE(mask.coversRect(9, 0, 10, 1));
    EXPECT_FALSE(mask.coversRect(0, 9, 1, 10));

    // A centre on an outer edge is no certain write either.
    mask.reset(CoverSize, CoverSize);
    // The square's edges pass through the centres at x = 0 and y = 0, so only pixels 1..9 count as
    // certain.
    cover(mask, CoverTriangles{{0, 0}, {10, 0}, {0, 10}, {0, 10}, {10, 0}, {10, 10}});
    EXPECT_TRUE(mask.coversRect(1, 1, 10, 10));
    EXPECT_FALSE(mask.coversRect(0, 1, 1, 2));
    EXPECT_FALSE(mask.coversRect(1, 0, 2, 1));

    const int leftHalf[4] = {0, 0, 5, CoverSize};
    mask.reset(CoverSize, CoverSize);
    // With the clip ending at column 5, only columns 0..4 are covered.
    cover(mask, TenSquare, leftHalf);
    EXPECT_TRUE(mask.coversRect(0, 0, 5, 10));
    EXPECT_FALSE(mask.coversRect(5, 0, 6, 1));
}

TEST(CoverMask, flat_far_and_broken_triangles_cover_nothing)
{
    const float far = 1e7f, nan = std::numeric_limits<float>::quiet_NaN();
    // The cases are three corners on one line, a corner at 1e7, a NaN, and an infinity. Each must
    // leave the mask empty.
    const CoverTriangles cases[] = {
        {{0, 0}, {5, 0}, {9, 0}},
        {{0, 0}, {far, 0}, {0, 9}},
        {{0, 0}, {9, nan}, {0, 9}},
        {{0, 0}, {9, 0}, {0, std::numeric_limits<float>::infinity()}},
    };
    for (const CoverTriangles& t : cases) {
        SCOPED_TRACE(testing::Message() << t.points[1].x << ", " << t.points[1].y << ", " << t.points[2].y);
        platform::CoverMask mask;
        mask.reset(CoverSize, CoverSize);
        cover(mask, t);
        EXPECT_TRUE(mask.empty());
    }
}

TEST(CoverMask, a_triangle_is_covered_only_when_no_centre_it_may_reach_is_left)
{
    platform::CoverMask mask;
    mask.reset(CoverSize, CoverSize);
    // The mask then holds exactly pixels 0..9 in both directions, so pixel 10 is the first
    // uncovered centre.
    mask.coverRect(0, 0, 10, 10);
    const float far = 1e7f;
    const int narrow[4] = {0, 0, 10, 10};
    const int wider[4] = {0, 0, 11, 10};
    struct Case {
        const char* what;
        CoverTriangles triangles;
        const int* clip;
        bool covered;
    };
    // The box case shows the test follows the triangle's edges, not its bounding box. Flat
    // triangles still count when the centres along their line are uncovered. A clip that leaves
    // out column 10 makes a wide triangle count as covered.
    const Case cases[] = {
        {"inside", {{0, 0}, {9, 0}, {0, 9}}, WholeTarget, true},
        {"a corner on an uncovered centre", {{0, 0}, {10, 0}, {0, 10}}, WholeTarget, false},
        {"an edge within the rounding of an uncovered centre", {{0, 0}, {9.99f, 0}, {0, 9.99f}}, WholeTarget, false},
        {"its box, not the triangle, over an uncovered centre", {{9, 0}, {11.2f, 0.45f}, {9, 0.9f}}, WholeTarget, true},
        {"two triangles, one reaching out", {{0, 0}, {9, 0}, {0, 9}, {5, 5}, {12, 5}, {5, 6}}, WholeTarget, false},
        {"flat, over covered centres", {{0, 5}, {5, 5}, {9, 5}}, WholeTarget, true},
        {"flat, over uncovered centres", {{0, 12}, {5, 12}, {9, 12}}, WholeTarget, false},
        {"reaching out beyond the clip", {{0, 0}, {20, 0}, {0, 20}}, narrow, true},
        {"reaching out within the clip", {{0, 0}, {20, 0}, {0, 20}}, wider, false},
        {"too far to trust", {{0, 0}, {far, 0}, {0, 9}}, WholeTarget, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(covers(mask, c.triangles, c.clip), c.covered) << c.what;

    // What cannot be trusted is covered only by all of the clip.
    mask.coverAll();
    // After coverAll, even the triangle too far to trust counts as covered.
    EXPECT_TRUE(covers(mask, CoverTriangles{{0, 0}, {far, 0}, {0, 9}}));
}
