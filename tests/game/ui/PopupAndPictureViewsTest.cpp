// The pop-up menu area, the stretched picture and the clickable picture.
#include "PaintRig.h"

#include "game/ui/IGClickableImage.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGMenu.h"
#include "game/ui/IGStretchImage.h"
#include "platform/Window.h"

namespace {

// The picture is 10 by 5. The stretch view paints nothing until it has one, then one quad over its
// whole 40 by 25 rectangle whose far texture corner is 10/128, 5/128, while the plain view paints
// the picture at its own size from its corner.
TEST_F(PaintCalls, a_stretched_picture_fills_its_view_and_a_plain_one_keeps_its_size)
{
    IGOwnerImageResource picture;
    picture.open(10, 5);
    auto* stretched = new IGStretchImage(1, &root, {20, 30, 40, 25}, "");
    EXPECT_TRUE(paint().empty());
    stretched->setImage(&picture);
    auto* plain = new IGImage(2, &root, {100, 30, 40, 25}, "");
    plain->setImage(&picture);
    std::vector<Quad> qs = paint();
    ASSERT_EQ(qs.size(), 2u);
    EXPECT_EQ(qs[0].at, (Rect{20, 30, 40, 25}));
    EXPECT_FLOAT_EQ(qs[0].u1, 10.0f / 128);
    EXPECT_FLOAT_EQ(qs[0].v1, 5.0f / 128);
    EXPECT_EQ(qs[1].at, (Rect{100, 30, 10, 5}));
}

TEST_F(PaintCalls, a_menu_fills_its_rectangle_in_transparent_grey)
{
    new IGMenu(1, &root, {10, 20, 30, 40});
    std::vector<Quad> qs = paint();
    ASSERT_EQ(qs.size(), 1u);
    EXPECT_EQ(qs[0].at, (Rect{10, 20, 30, 40}));
    // In ARGB8888 the top byte is alpha, so 0x00777777 is grey with alpha zero.
    EXPECT_EQ(qs[0].colour, 0x00777777u);
    EXPECT_FALSE(qs[0].textured);
}

// The owner covers the whole root and logs what it receives, so anything the menu passes on shows
// up as an owner call.
class Menus : public testing::Test {
protected:
    IGViewEnvironment root{{0, 0, 300, 300}};
    CallLog log;
    ProbeView* owner = new ProbeView(log, "owner", 1, &root, {0, 0, 300, 300});
};

TEST_F(Menus, a_menu_holds_the_mouse_and_closes_on_a_right_press_or_a_left_press_outside)
{
    struct Case {
        Point<int> at;
        int32_t key;
        bool closes;
    };
    // The menu spans 50..89 on both axes, so 50 is inside and 49 and 90 are outside; key 0x101
    // closes wherever it lands, 0x100 only outside.
    const Case cases[] = {
        {{55, 55}, 0x100, false},  // inside: passed to the owner
        {{50, 50}, 0x100, false},  // top-left corner is inside
        {{90, 55}, 0x100, true},   // right edge is outside
        {{49, 55}, 0x100, true},
        {{55, 55}, 0x101, true},
        {{200, 200}, 0x101, true},
    };
    // What reaches the owner of the menu besides moves, hovers and leaves.
    auto clicks = [&] {
        std::vector<std::string> out;
        for (const std::string& call : log.calls)
            if (call.find("press") != std::string::npos || call.find("release") != std::string::npos)
                out.push_back(call);
        return out;
    };
    for (const Case& c : cases) {
        log.clear();
        // Building the menu takes the mouse capture, so each case starts with the menu holding it.
        auto* menu = new IGMenu(7, owner, {50, 50, 40, 40});
        EXPECT_EQ(root.capture, menu);
        ViewLifeGuard life(menu);
        root.postMove(c.at);
        root.postPress(c.key);
        EXPECT_EQ(life.alive(), !c.closes) << c.at.x << "," << c.at.y << " " << c.key;
        if (c.closes) {
            EXPECT_EQ(root.capture, nullptr);
            EXPECT_TRUE(clicks().empty());
            continue;
        }
        // An open menu hands both press and release to its owner at the same point with key 256,
        // keeps the capture through them, and frees it only when deleted.
        root.postRelease(platform::keys::MouseLeft);
        EXPECT_EQ(clicks(), (std::vector<std::string>{"owner:press " + pointText(c.at) + " 256",
                                                      "owner:release " + pointText(c.at) + " 256"}));
        EXPECT_EQ(root.capture, menu);
        delete menu;
        EXPECT_EQ(root.capture, nullptr);
    }
}

class ClickableImages : public testing::Test {
protected:
    IGViewEnvironment root{{0, 0, 2000, 2000}};
    NotingParent* parent = new NotingParent(&root);
    IGClickableImage* image = new IGClickableImage(4, parent, {100, 100, 64, 32}, "");
};

TEST_F(ClickableImages, owns_a_picture_of_its_size)
{
    SurfaceDesc d;
    ASSERT_EQ(image->image, image->picture);
    image->picture->getInfo(d);
    EXPECT_EQ(d.width, 64);
    EXPECT_EQ(d.height, 32);
    EXPECT_NE(d.pixels, nullptr);
}

// Codes pack local x in bits 0 to 9 and y in bits 10 to 19: the press at 105,107 sends 5 | 7 <<
// 10.
TEST_F(ClickableImages, presses_drags_and_releases_report_the_packed_local_position)
{
    root.postMove({105, 107});
    root.postPress(platform::keys::MouseLeft);
    EXPECT_EQ(root.capture, image);
    root.postDrag({130, 110});
    // Outside the picture, and beyond ten bits: clamped, bit 20 stays clear.
    root.postDrag({50, 1500});
    root.postRelease(platform::keys::MouseLeft);
    EXPECT_EQ(root.capture, nullptr);
    root.postDrag({110, 110});
    root.postMove({163, 131});
    // A right press takes no capture; the right pair at 163,131 adds a single code, 63 | 31 << 10
    // with bit 20 set.
    root.postPress(platform::keys::MouseRight);
    EXPECT_EQ(root.capture, nullptr);
    root.postRelease(platform::keys::MouseRight);
    EXPECT_EQ(parent->codes, (std::vector<int32_t>{5 | 7 << 10, 30 | 10 << 10, 0 | 1023 << 10, 0 | 1023 << 10,
                                                     63 | 31 << 10 | 1 << 20}));
}

TEST_F(ClickableImages, a_parent_may_delete_the_picture_on_its_press_drag_or_release)
{
    for (int32_t x : {102, 105, 108}) {
        if (!image)
            image = new IGClickableImage(4, parent, {100, 100, 64, 32}, "");
        ViewLifeGuard life(image);
        // The press, drag and release codes differ only in x: for 105 deleteOn is 5 | 3 << 10 =
        // 3077, so the picture dies at the drag and the later move and release must find it gone.
        parent->deleteOn = (x - 100) | 3 << 10;
        parent->codes.clear();
        root.postMove({102, 103});
        root.postPress(platform::keys::MouseLeft);
        root.postDrag({105, 103});
        root.postMove({108, 103});
        root.postRelease(platform::keys::MouseLeft);
        EXPECT_FALSE(life.alive()) << x;
        EXPECT_EQ(parent->codes.back(), parent->deleteOn) << x;
        EXPECT_EQ(root.capture, nullptr) << x;
        image = nullptr;
    }
}

} // namespace
