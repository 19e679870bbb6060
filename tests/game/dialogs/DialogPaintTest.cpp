// What the cool image, the dialog frame and the menu list hand to an
// accelerated driver that records and draws nothing.
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/Vertex.h"
#include "functional/dialog/DialogSymbolTable.h"
#include "game/dialogs/ControlCreator.h"
#include "game/dialogs/ControlTypeRegistry.h"
#include "game/dialogs/EditorDialogBase.h"
#include "game/dialogs/IGCoolImage.h"
#include "game/dialogs/MenuItemList.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMenuBar.h"
#include "game/ui/ImageCache.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGViewEnvironment.h"

#include "fixtures/PackedSampleData.h"
#include "fixtures/RecordingDriver.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class DialogPaint : public testing::Test {
protected:
    // The painter gets its display size before init binds it to the recording driver, and the root
    // view paints through that painter, so every repaint ends up in driver.primitives.
    DialogPaint()
    {
        painter.setDisplaySize(640, 480);
        painter.init(&driver);
        root.setPaintDevice(&painter);
    }
    ~DialogPaint() override
    {
        // The loop reads firstChild again after each delete, so it ends only because deleting a
        // view takes it out of the root's child list.
        while (root.firstChild)
            delete root.firstChild;
    }
    // The screen rectangles of the quads of one repaint, in drawing order.
    std::vector<Rect> paint()
    {
        // Clearing first keeps only the primitives of this one repaint.
        driver.primitives.clear();
        root.repaint();
        std::vector<Rect> out;
        for (const auto& p : driver.primitives) {
            // Only four-vertex primitives count as quads; any other primitive is skipped.
            if (p.vertices.size() != 4)
                continue;
            // Vertex 0 is taken as the top-left and vertex 3 as the bottom-right corner; textured
            // quads get half a pixel added before rounding, untextured ones none.
            float shift = p.format == VERTEX_FORMAT_TEXTURED ? 0.5f : 0.0f;
            const TexturedVertex& a = p.vertices[0];
            const TexturedVertex& d = p.vertices[3];
            int32_t x = int32_t(std::lround(a.x + shift)), y = int32_t(std::lround(a.y + shift));
            // The width and height are the rounded far corner minus the rounded near one.
            out.push_back({x, y, int32_t(std::lround(d.x + shift)) - x, int32_t(std::lround(d.y + shift)) - y});
        }
        return out;
    }

    // Members are destroyed in reverse order, so the root goes first, then the painter it points
    // at, and the driver the painter was bound to goes last.
    RecordingDriver driver;
    InGamePainterEnvironment painter;
    IGViewEnvironment root{{0, 0, 640, 480}};
};

TEST_F(DialogPaint, a_cool_image_draws_its_picture_then_the_overlay_in_every_state)
{
    IGOwnerImageResource standard, overlay;
    standard.open(40, 30);
    overlay.open(10, 12);
    auto* image = new IGCoolImage(3, &root, {100, 50, 60, 60});
    // With neither picture set the image draws nothing.
    EXPECT_TRUE(paint().empty());
    image->overlayPicture = &overlay;
    // The overlay alone sits at the image's top-left with its own 10 x 12 size, not the view's 60
    // x 60.
    EXPECT_EQ(paint(), (std::vector<Rect>{{100, 50, 10, 12}}));
    image->standardPicture = &standard;
    const std::vector<Rect> both{{100, 50, 40, 30}, {100, 50, 10, 12}};
    EXPECT_EQ(paint(), both);
    // The point (110, 60) lies inside the image's 100..160 by 50..110, so the press reaches it and
    // sets its state.
    root.postMove({110, 60});
    root.postPress(platform::keys::MouseLeft);
    EXPECT_TRUE(image->state);
    // Pressed and released, the quads stay the same as at rest.
    EXPECT_EQ(paint(), both);
    root.postRelease(platform::keys::MouseLeft);
    EXPECT_EQ(paint(), both);
}

TEST_F(DialogPaint, a_dialog_fills_itself_and_its_title_bar_then_frames_itself_twice)
{
    // The dialog needs the editor screen rectangle; it is reset at the end so later tests see an
    // empty one.
    editorScreenRect = Rect{0, 0, 640, 480};
    auto* dialog = new EditorDialogBase(9, &root, {100, 50, 300, 200}, "", false, false);
    std::vector<Rect> quads = paint();
    ASSERT_GE(quads.size(), 2u);
    EXPECT_EQ(quads[0], (Rect{100, 50, 300, 200}));
    // The second quad is the 34-pixel title bar.
    EXPECT_EQ(quads[1], (Rect{100, 50, 300, 34}));
    dialog->rect.height = 36;
    quads = paint();
    ASSERT_GE(quads.size(), 2u);
    // Shrinking the dialog to 36 leaves the title bar at 34.
    EXPECT_EQ(quads[1], (Rect{100, 50, 300, 34}));
    editorScreenRect = Rect{};
}

TEST_F(DialogPaint, a_menu_list_paints_its_rows_only_while_open)
{
    editorScreenRect = Rect{0, 0, 640, 480};
    auto* bar = new EditorMenuBar(1, &root, {0, 0, 640, 20});
    auto* menu = new MenuItemList(20, bar);
    menu->addMenuItem(1, "One", {0, 0}, nullptr);
    menu->addMenuItem(2, "Two", {0, 0}, nullptr);
    // The bar paints its own background first, open or closed.
    const Rect background{0, 0, 640, 20};
    // Closed, only the bar's background is drawn.
    EXPECT_EQ(paint(), std::vector<Rect>{background});
    menu->setOpen(true);
    std::vector<Rect> quads = paint();
    // The row rectangles are read only after opening.
    Rect first = menu->items[0]->button->rect;
    Rect second = menu->items[1]->button->rect;
    ASSERT_GE(quads.size(), 3u);
    EXPECT_EQ(quads[0], background);
    EXPECT_EQ(quads[1], first);
    // Rows start at y 20, just below the 20-high bar, and follow each other 20 apart.
    EXPECT_EQ(first.y, 20);
    EXPECT_EQ(second.y, 40);
    editorScreenRect = Rect{};
}

TEST_F(DialogPaint, a_node_bar_of_two_billion_nodes_draws_only_those_on_the_screen)
{
    // The data stays mounted for the whole test.
    PackedSampleData data;
    // Pictures asked for while no data was mounted are cached as missing.
    clearImageCache();
    ControlTypeRegistry registry;
    registerControlCreators(registry);
    // The bar starts at x 600 with a width of two billion, so nearly all of it lies past the
    // 640-pixel screen.
    KeyValueRecord record{{"Control-Rect", "600 10 2000000000 20"}, {"NodeCount", "2000000000"},
                          {"Picture-List", "<image 0 0 ui.tga>"}};
    // The control is built by its registered type name from the key-value record.
    IGViewBase* bar = registry.creator("NodeProgressBar")->load(&root, record, DialogSymbolTable{});
    ASSERT_NE(bar, nullptr);
    std::vector<Rect> quads = paint();
    // Exactly four quads come out, each starting left of the screen's right edge.
    EXPECT_EQ(quads.size(), 4u);
    for (const Rect& q : quads)
        EXPECT_LT(q.x, 640);
}

} // namespace
