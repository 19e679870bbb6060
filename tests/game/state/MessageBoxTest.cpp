// The modal message box over the editor's root view: its layout, its answers
// to injected input, the quick-save key while it is open, and its panel read
// back from the screen of the Direct3D-like driver.
#include "BoxAnswerer.h"
#include "fixtures/Rgb565.h"
#include "functional/fs/StringTable.h"
#include "fixtures/StartedEditor.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/D3DDriver.h"
#include "game/dialogs/FileDialog.h"
#include "game/state/EIGMapView.h"
#include "game/state/IGMessageBoxView.h"
#include "game/state/IGPlayEnvironment.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGImage.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace keys = platform::keys;

// Packs a screen point as a type 3 event value, y in the high 16 bits and x in the low: (297, 322)
// becomes 322 << 16 | 297.
int32_t pointValue(int32_t x, int32_t y) { return int32_t(uint32_t(y) << 16 | uint32_t(x)); }

// Starts the editor on the sample data at 800 x 600 and makes displayModalMessageBox run its own
// event loop, so queued input answers the box; TearDown switches the loop off and restores the
// globals the tests change.
struct MessageBox : StartedEditor {
    void SetUp() override
    {
        StartedEditor::SetUp();
        theConfiguration.width = 800;
        theConfiguration.height = 600;
        runStartLines();
        ASSERT_NE(editor(), nullptr);
        root = editor()->getRootView();
        ASSERT_NE(root, nullptr);
        setModalMessageBoxLoop(true);
    }
    void TearDown() override
    {
        setModalMessageBoxLoop(false);
        messageBoxHeight = 175;
        showMessageBoxLogo = false;
        setFileDialogAnswer(nullptr);
        StartedEditor::TearDown();
    }
    // Queues a left click at the screen point: a move, a press and a release.
    void click(int32_t x, int32_t y)
    {
        theGame->postEvent(0, 3, pointValue(x, y));
        theGame->postEvent(0, 1, keys::MouseLeft);
        theGame->postEvent(0, 2, keys::MouseLeft);
    }
    // A missing child records a failure and yields an empty rectangle, so the checks that follow
    // fail instead of crashing.
    Rect child(IGViewBase* box, int32_t id)
    {
        IGViewBase* view = box->childFromID(id);
        EXPECT_NE(view, nullptr) << id;
        return view ? view->rect : Rect{};
    }

    IGPlayEnvironment* root = nullptr;
};

TEST_F(MessageBox, the_panel_is_centred_and_the_buttons_follow_the_kind)
{
    struct Case {
        int kind;
        int32_t height;
        bool ok, cancel;
    };
    // Kind 0 has OK alone, kinds 1 and 2 have OK and Cancel, and kind 3 has no button; heights on
    // either side of 300 decide whether the text gets a frame.
    const Case cases[] = {{0, 175, true, false}, {0, 325, true, false}, {1, 175, true, true}, {2, 325, true, true}, {3, 175, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        messageBoxHeight = c.height;
        IGMessageBoxView* box = createMessageBox(root, "text", "title", c.kind, 0);
        EXPECT_TRUE(isMessageBoxOpen());
        EXPECT_EQ(root->firstChild, box) << "the front child";
        EXPECT_EQ(box->rect.width, 800);
        EXPECT_EQ(box->rect.height, 600);
        const Rect f = box->frame;
        EXPECT_EQ(f.x, 250);
        // The 300-pixel panel is centred: x = (800 - 300) / 2 = 250, and for height 175, y = (600
        // - 175) / 2 = 212 by integer division.
        EXPECT_EQ(f.y, (600 - c.height) / 2);
        EXPECT_EQ(f.width, 300);
        EXPECT_EQ(f.height, c.height);
        EXPECT_EQ(box->childFromID(MESSAGE_BOX_OK) != nullptr, c.ok);
        EXPECT_EQ(box->childFromID(MESSAGE_BOX_CANCEL) != nullptr, c.cancel);
        const Rect title = child(box, MESSAGE_BOX_TITLE_ID);
        EXPECT_EQ(title.x, f.x + 12);
        EXPECT_EQ(title.y, f.y + 8);
        auto* text = dynamic_cast<IGEdit*>(box->childFromID(MESSAGE_BOX_TEXT_ID));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->showFrame, c.height > 300);
        if (c.height > 300) {
            EXPECT_EQ(text->frameColor, 0x9000);
        }
        // A tall kind-0 box is left out because its framed text makes room for the OK button, as
        // checked below.
        if (c.kind != 0 || c.height <= 300) {
            EXPECT_EQ(text->rect.height, c.height - 65);
        }
        if (c.kind == 0) {
            const Rect ok = child(box, MESSAGE_BOX_OK);
            EXPECT_GT(ok.width, 0);
            EXPECT_EQ(ok.x + ok.width, f.x + 300 - 10) << "10 pixels inside the right edge";
            EXPECT_EQ(ok.y + ok.height, f.y + c.height - 10);
            if (text->showFrame) {
                EXPECT_LT(text->rect.y + text->rect.height, ok.y) << "the framed text runs under the OK button";
                EXPECT_GT(text->rect.height, c.height - 65 - 40) << "the framed text lost more than the button's row";
            }
        } else if (c.cancel) {
            // With Cancel the buttons sit at fixed offsets from the panel's top-left corner, not
            // from its bottom.
            EXPECT_EQ(child(box, MESSAGE_BOX_OK).x, f.x + 42);
            EXPECT_EQ(child(box, MESSAGE_BOX_OK).y, f.y + 105) << "whatever the height";
            EXPECT_EQ(child(box, MESSAGE_BOX_CANCEL).x, f.x + 240);
        }
        EXPECT_EQ(box->childFromID(MESSAGE_BOX_LOGO_ID), nullptr);
        delete box;
        EXPECT_FALSE(isMessageBoxOpen());
    }
    showMessageBoxLogo = true;
    IGMessageBoxView* box = createMessageBox(root, "text", "title", 0, 0);
    const Rect logo = child(box, MESSAGE_BOX_LOGO_ID);
    // With height 175 the panel is at (250, 212), so the logo sits 5 pixels inside both edges.
    EXPECT_EQ(logo.x, 255);
    EXPECT_EQ(logo.y, 217);
    EXPECT_EQ(logo.width, 15);
    EXPECT_EQ(logo.height, 16);
    delete box;
}

TEST_F(MessageBox, injected_input_answers_the_box)
{
    // Kind 0 panel (250, 212, 300 x 175); kind 2 buttons at (292, 317) and (490, 317).
    struct Case {
        const char* what;
        int kind;
        std::vector<std::pair<int32_t, int32_t>> clicks;
        bool escape;
        int answer;
    };
    // Each click is 5 pixels inside a button's top-left corner. Events are queued before the call
    // and consumed by its loop; answer 1 is OK, and 2 is Cancel or Escape. In kind 3 the click
    // lands where the OK button would be and does nothing.
    const Case cases[] = {
        {"Escape in an OK-only box", 0, {}, true, 2},
        {"clicks on the panel, the title, the text and outside answer nothing", 2,
         {{260, 300}, {400, 220}, {300, 270}, {10, 10}}, true, 2},
        {"the OK button", 2, {{297, 322}}, false, 1},
        {"the Cancel button", 2, {{495, 322}}, false, 2},
        {"a box without buttons closes by Escape", 3, {{297, 322}}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [x, y] : c.clicks)
            click(x, y);
        if (c.escape) {
            theGame->postEvent(0, 1, keys::Escape);
            theGame->postEvent(0, 2, keys::Escape);
        }
        EXPECT_EQ(displayModalMessageBox(root, "message", "title", c.kind, 0), c.answer);
        EXPECT_FALSE(isMessageBoxOpen()) << "the box is gone when the call returns";
    }
}

TEST_F(MessageBox, without_a_user_the_box_is_written_and_answers_cancel)
{
    setModalMessageBoxLoop(false);
    testing::internal::CaptureStderr();
    // Without the loop the box is only written to stderr as "[title] text" and answered with 2.
    EXPECT_EQ(displayModalMessageBox(root, "Nothing to see", "Title", 1, 0), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[Title] Nothing to see\n"), std::string::npos);
    EXPECT_FALSE(isMessageBoxOpen());
}

TEST_F(MessageBox, shift_f4_saves_only_without_an_open_box_and_only_on_the_press)
{
    // A new document has no archive and no players: a quick save ends at the
    // question whether to save it anyway, which headless is written down.
    setModalMessageBoxLoop(false);
    const std::string question = loadTableString(41668);
    auto run = [&](std::initializer_list<std::pair<int32_t, int32_t>> events) {
        testing::internal::CaptureStderr();
        for (const auto& [type, key] : events)
            theGame->postEvent(0, type, key);
        theGame->processEvents();
        const std::string log = testing::internal::GetCapturedStderr();
        return log.find(question) != std::string::npos;
    };
    // The second run presses shift and never releases it, so in the third run the F4 press comes
    // with shift held and saves.
    EXPECT_FALSE(run({{1, keys::F1 + 3}, {2, keys::F1 + 3}})) << "F4 without shift";
    EXPECT_FALSE(run({{1, keys::LeftShift}, {2, keys::F1 + 3}})) << "a release of F4";
    EXPECT_TRUE(run({{1, keys::F1 + 3}, {2, keys::F1 + 3}}));

    // While a box is open the same keys only reach the root view: no further box opens.
    BoxAnswerer answerer({});
    // The presses are queued before the box opens, so its loop consumes them; one recorded box
    // means the save did not open another.
    for (int32_t key : {keys::LeftShift, keys::F1 + 3})
        theGame->postEvent(0, 1, key);
    EXPECT_EQ(displayModalMessageBox(root, "open", "box", 0, 0), 2);
    EXPECT_EQ(answerer.boxes, (std::vector<std::string>{"box|open"}));
    // Releasing shift leaves no key held once the test ends.
    theGame->postEvent(0, 2, keys::LeftShift);
    theGame->processEvents();
}

TEST_F(MessageBox, the_numpad_star_queues_one_paint_per_press)
{
    struct PaintCounter : GameState {
        PaintCounter() : GameState(99) {}
        // Counts type 64 events, the paint each pass makes.
        void event(uint32_t, int32_t type, int32_t) override { paints += type == 64; }
        int paints = 0;
    } counter;
    theGame->registerEventReceiver(0, 6, &counter);
    theGame->postEvent(0, 1, keys::KeypadMultiply);
    theGame->postEvent(0, 2, keys::KeypadMultiply);
    theGame->postEvent(0, 1, keys::KeypadMultiply);
    theGame->postEvent(0, 1, 'M');
    theGame->processEvents();
    theGame->processEvents();
    theGame->unregisterEventReceiver(0, 6, &counter);
    // Two passes paint twice on their own; the two presses of the numpad star add one each, and
    // the release and 'M' add none.
    EXPECT_EQ(counter.paints - 2, 2) << "beyond the paint every pass makes";
}

TEST_F(MessageBox, the_panel_colours_reach_the_screen)
{
    setenv("ZK3_HEADLESS", "1", 1);
    auto window = std::make_unique<platform::Window>("box", 800, 600, false, true);
    std::unique_ptr<Renderdriver> driver(createD3DDriver(window.get(), nullptr, DisplaySettings{800, 600, 16, true}, nullptr));
    ASSERT_NE(driver, nullptr) << "no OpenGL 2.1 device";
    InGamePainterEnvironment* painter = thePainterEnvironment;
    ASSERT_NE(painter, nullptr);
    painter->setDisplaySize(800, 600);
    ASSERT_TRUE(painter->init(driver.get()));
    // Kind 3 has no buttons, so the probed points fall on the panel's own drawing.
    IGMessageBoxView* box = createMessageBox(root, "", "", 3, 0);
    root->postRepaint();
    SurfaceDesc screen;
    ASSERT_TRUE(driver->lockScreen(&screen));
    // The pitch is in bytes; halving it gives the row length in 16-bit pixels.
    auto at = [&](int32_t x, int32_t y) {
        return static_cast<const uint16_t*>(screen.pixels)[size_t(y) * size_t(screen.pitch / 2) + size_t(x)];
    };
    struct Probe {
        const char* what;
        int32_t x, y;
        uint16_t colour;
    };
    // x 250 is the panel's left edge and 251 is one pixel in; y 230 lies in the title strip and
    // 380 in the panel body, which ends at 212 + 175 = 387.
    const Probe probes[] = {
        {"outline", 250, 300, 0xF000},   {"inner outline", 251, 300, 0xF444},
        {"title strip", 260, 230, 0xF777}, {"panel", 260, 380, 0xF333},
    };
    // near565 allows for rounding when the expected 4444 colour is converted to the screen's 565
    // format.
    for (const Probe& p : probes)
        EXPECT_TRUE(near565(at(p.x, p.y), of4444(p.colour))) << p.what;
    driver->unlockScreen();
    delete box;
    painter->init(nullptr);
    unsetenv("ZK3_HEADLESS");
}

} // namespace

namespace {

TEST_F(MessageBox, the_editor_s_map_view_covers_the_root_view_and_scrolls_at_the_edge_only_in_a_window)
{
    EIGMapView* view = editor()->getMapView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->id, MAIN_MAP_VIEW_ID);
    EXPECT_EQ(view->parent, root);
    EXPECT_EQ(root->mapView, view);
    EXPECT_EQ(view->rect.x, 0);
    EXPECT_EQ(view->rect.y, 0);
    EXPECT_EQ(view->rect.width, root->rect.width);
    EXPECT_EQ(view->rect.height, root->rect.height);
    EXPECT_TRUE(view->edgeScrolling) << "the fixture runs in a window";

    // Refresh 60 makes a new state full screen, and then its map view does not scroll at the edge.
    theConfiguration.refresh = 60;
    auto* fullScreen = new EditInGameState(nullptr, 0);
    EXPECT_FALSE(fullScreen->getMapView()->edgeScrolling);
    delete fullScreen;
    // Creating a state makes its root view the current one, so the editor's root is made current
    // again.
    currentEnvironment = root;
}

} // namespace
