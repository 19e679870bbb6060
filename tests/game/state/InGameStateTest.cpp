// The in-game state and its root view, driven with injected events on the
// packed sample data: the drawing context, event routing, scrolling, hints
// and what the root view does with the input no view below handles.
#include "fixtures/FixedFont.h"
#include "fixtures/PackedSampleData.h"
#include "functional/framework/Game.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "game/core/CommandMap.h"
#include "game/console/RegisterCommands.h"
#include "game/gfx/GfxMgr.h"
#include "game/gfx/ReadOnlyArena.h"
#include "game/main/Configuration.h"
#include "game/mapview/DisplayProperties.h"
#include "game/mapview/IGMapView.h"
#include "game/session/GameSession.h"
#include "game/ui/FontCache.h"
#include "game/state/IGPlayEnvironment.h"
#include "game/state/InGameState.h"
#include "game/ui/IGEdit.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace keys = platform::keys;

// Writes down what reaches GameState::event's last step.
class RecordingInGameState : public InGameState {
public:
    using InGameState::InGameState;
    // Every other event is recorded as "type/value" in arrival order and then onPost runs, which
    // lets a test act from inside each main-loop pass.
    void postProcessEvent(uint32_t, int32_t type, int32_t value) override
    {
        if (type == 64)
            return;  // every pass paints
        seen.push_back(std::to_string(type) + "/" + std::to_string(value));
        if (onPost)
            onPost();
    }
    std::vector<std::string> seen;
    std::function<void()> onPost;
};

// A map view that writes down the input the root view forwards to it.
class ProbeMapView : public IGMapView {
public:
    using IGMapView::IGMapView;
    // With bounce set the input is handed back to the parent, so a test can check that the root
    // view does not send it down again; the probe always claims the input.
    bool onPress(const Point<int>& p, int32_t key) override
    {
        calls.push_back("press " + std::to_string(key));
        if (bounce)
            parent->onPress(p, key);
        return true;
    }
    bool onRelease(const Point<int>& p, int32_t key) override
    {
        calls.push_back("release " + std::to_string(key));
        if (bounce)
            parent->onRelease(p, key);
        return true;
    }
    bool onWheel(const Point<int>& p, int32_t delta) override
    {
        calls.push_back("wheel " + std::to_string(delta));
        if (bounce)
            parent->onWheel(p, delta);
        return true;
    }
    std::vector<std::string> calls;
    bool bounce = false;
};

// SetUp fixes a 1024 x 768 display at refresh 60, which the states treat as full screen, and
// creates the global Game; TearDown restores the configuration and the globals the tests change.
struct InGame : ::testing::Test {
    void SetUp() override
    {
        ASSERT_NE(data.archive, nullptr);
        registerCommands();
        saved = theConfiguration;
        theConfiguration.width = 1024;
        theConfiguration.height = 768;
        theConfiguration.refresh = 60;
        theGame = new Game(nullptr);
    }
    void TearDown() override
    {
        delete theGame;
        theGame = nullptr;
        // The drawing context the states share is global, so each test deletes it after the game.
        delete thePainterEnvironment;
        theConfiguration = saved;
        keyScrollVelocity[0] = keyScrollVelocity[1] = 0;
        setHintsEnabled(true);
    }
    // A state over a new session, pushed and given a probing map view.
    RecordingInGameState* push()
    {
        auto* state = new RecordingInGameState(new GameSession());
        theGame->pushGameState(state, true, false);
        IGPlayEnvironment* root = state->getRootView();
        // The probe covers the root's whole rectangle, so the border positions tested below are
        // screen pixels.
        view = new ProbeMapView(305, root, Rect{0, 0, root->rect.width, root->rect.height}, nullptr);
        state->setMapView(view);
        return state;
    }

    PackedSampleData data;
    Configuration saved;
    ProbeMapView* view = nullptr;
};

TEST_F(InGame, a_second_state_reuses_the_drawing_context_and_its_root_view_covers_the_screen)
{
    // A null session is enough here, as these checks touch only the drawing context and the root
    // view.
    auto first = std::make_unique<RecordingInGameState>(nullptr);
    InGamePainterEnvironment* context = thePainterEnvironment;
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(first->getPainterEnvironment(), context);
    auto second = std::make_unique<RecordingInGameState>(nullptr);
    EXPECT_EQ(thePainterEnvironment, context);
    EXPECT_EQ(second->getPainterEnvironment(), context);
    EXPECT_EQ(currentEnvironment, second->getRootView()) << "the newest root view is the current one";
    const Rect expected{0, 0, 1024, 768};
    EXPECT_EQ(second->getRootView()->rect.width, expected.width);
    EXPECT_EQ(second->getRootView()->rect.height, expected.height);
    EXPECT_EQ(second->getRootView()->getPaintDevice(), context);
    EXPECT_TRUE(isFullScreen);
    // A negative refresh gives a windowed state, and isFullScreen follows the newest state made.
    theConfiguration.refresh = -1;
    auto windowed = std::make_unique<RecordingInGameState>(nullptr);
    EXPECT_FALSE(isFullScreen);
    windowed.reset();
    second.reset();
    first.reset();
}

TEST_F(InGame, activation_pauses_and_resumes_unseen_and_type_50_pops_only_with_value_2)
{
    RecordingInGameState* state = push();
    GameSession* session = state->getSession();
    // Type 33 is activation: value 0 pauses the session, value 1 resumes it.
    state->event(0, 33, 0);
    EXPECT_TRUE(session->paused);
    state->event(0, 33, 1);
    EXPECT_FALSE(session->paused);
    state->event(0, 50, 1);
    EXPECT_EQ(state->seen, (std::vector<std::string>{"50/1"})) << "activation never reaches GameState::event";
    EXPECT_EQ(theGame->getStateStack().size(), 1u);
    // Value 2 pops the state off the stack and is not recorded.
    state->event(0, 50, 2);
    EXPECT_TRUE(theGame->getStateStack().empty());
    EXPECT_EQ(state->seen.size(), 1u);
    theGame->processEvents();  // deletes the popped state
}

TEST_F(InGame, the_scroll_velocity_follows_the_arrows_first_then_the_screen_border)
{
    RecordingInGameState* state = push();
    struct Case {
        const char* what;
        int32_t keys[2];
        int32_t mouseX, mouseY;
        int32_t dx, dy;
    };
    // Only the outermost pixel row or column scrolls: 1022 and 766 are one pixel in and give no
    // velocity. Each border component is 4 or -4, and a corner sets both. A non-zero key vector
    // replaces the border's whole, even its y component, which the keys leave at 0.
    const Case cases[] = {
        {"left border", {0, 0}, 0, 300, -4, 0},
        {"right border", {0, 0}, 1023, 300, 4, 0},
        {"one pixel in", {0, 0}, 1022, 766, 0, 0},
        {"bottom-left corner", {0, 0}, 0, 767, -4, 4},
        {"top", {0, 0}, 500, 0, 0, -4},
        {"an arrow wins over the border", {4, 0}, 0, 0, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keyScrollVelocity[0] = c.keys[0];
        keyScrollVelocity[1] = c.keys[1];
        // Type 3 moves the mouse; the position is packed with y in the high 16 bits and x in the
        // low, so (1023, 300) becomes 300 << 16 | 1023.
        state->event(0, 3, int32_t(uint32_t(c.mouseY) << 16 | uint32_t(c.mouseX)));
        // The map view's velocity is read after drawViewUnderlay, which applies the one the state
        // worked out.
        state->drawViewUnderlay();
        EXPECT_EQ(view->scrollVelocity[0], c.dx);
        EXPECT_EQ(view->scrollVelocity[1], c.dy);
    }

    // In a window the state leaves the velocity alone.
    isFullScreen = false;
    // 7 is a value neither the keys nor a border would give, so an unchanged 7 shows nothing was
    // written.
    view->scrollVelocity[0] = view->scrollVelocity[1] = 7;
    keyScrollVelocity[0] = -4;
    state->drawViewUnderlay();
    EXPECT_EQ(view->scrollVelocity[0], 7);
    EXPECT_EQ(view->scrollVelocity[1], 7);
}

TEST_F(InGame, hints_are_placed_beside_the_position_and_kept_while_switched_off)
{
    BitMapFont* font = makeFixedFont();
    BitMapFont* savedFont = defaultFont;
    defaultFont = font;
    RecordingInGameState* state = push();
    const std::string text = "WW" + std::string(14, 'a');  // 100 pixels wide, 10 high
    struct Case {
        int32_t x, y;
        int32_t placedX, placedY;
    };
    // A hint starts 16 pixels right of and below the position; where that would pass the screen
    // edge it ends at the position instead. For (950, 750): 950 + 16 + 100 = 1066 > 1024 puts x at
    // 850, and 750 + 16 + 10 = 776 > 768 puts y at 740. For (908, 742) the sums are exactly 1024
    // and 768, which still fit.
    const Case cases[] = {
        {950, 750, 850, 740},  // too near the right and the bottom: before the position
        {50, 40, 66, 56},      // 16 pixels right and below
        {908, 742, 924, 758},  // just fits: the far edge touches the screen's
    };
    for (const Case& c : cases) {
        state->setHint(GamePoint{c.x, c.y}, text.c_str());
        EXPECT_EQ(state->getHintPosition().x, c.placedX) << c.x;
        EXPECT_EQ(state->getHintPosition().y, c.placedY) << c.y;
    }
    // Wider than the room on either side: it starts at 0.
    const std::string wide(200, 'a');
    state->setHint(GamePoint{900, 10}, wide.c_str());
    EXPECT_EQ(state->getHintPosition().x, 0);

    // With hints switched off the text is still stored and placed, at 50 + 16 = 66, as if they
    // were on.
    setHintsEnabled(false);
    state->setHint(GamePoint{50, 40}, text.c_str());
    EXPECT_EQ(state->getHintText(), text) << "stored while hints are off";
    EXPECT_EQ(state->getHintPosition().x, 66);
    state->drawHint();
    state->setHint(GamePoint{50, 40}, "");
    EXPECT_EQ(state->getHintPosition().x, 50) << "an empty hint is not placed";
    defaultFont = savedFont;
    delete font;
}

TEST_F(InGame, map_position_notifications_scroll_the_map_view)
{
    RecordingInGameState* state = push();
    IGPlayEnvironment* root = state->getRootView();
    // The marker has the map-position id but no parent; the root view reacts to its id.
    IGCaptionView marker(MAP_POSITION_VIEW_ID, nullptr, Rect{0, 0, 1, 1}, "");
    root->onNotify(&marker, 3077);
    EXPECT_EQ(view->scrollTarget[0], 320.0f);
    EXPECT_EQ(view->scrollTarget[1], 192.0f);
    // A code with bit 20 set, and -1, leave the scroll target where 3077 put it.
    for (int32_t code : {3077 | (1 << 20), -1}) {
        root->onNotify(&marker, code);
        EXPECT_EQ(view->scrollTarget[0], 320.0f) << code;
    }
}

TEST_F(InGame, arrow_keys_set_and_clear_their_component)
{
    RecordingInGameState* state = push();
    IGPlayEnvironment* root = state->getRootView();
    struct Step {
        bool press;
        int32_t key;
        int32_t dx, dy;
    };
    // Each press sets its axis to 4 or -4, and a release of either key on an axis clears that
    // axis: releasing Down clears the y of the held Up, and releasing Left clears x while y stays
    // 4.
    const Step steps[] = {
        {true, keys::Left, -4, 0}, {true, keys::Right, 4, 0}, {false, keys::Right, 0, 0},
        {true, keys::Left, -4, 0}, {true, keys::Up, -4, -4},  {false, keys::Down, -4, 0},
        {true, keys::Down, -4, 4}, {false, keys::Left, 0, 4},
    };
    for (const Step& s : steps) {
        if (s.press)
            root->onPress({0, 0}, s.key);
        else
            root->onRelease({0, 0}, s.key);
        EXPECT_EQ(keyScrollVelocity[0], s.dx) << s.key;
        EXPECT_EQ(keyScrollVelocity[1], s.dy) << s.key;
    }
    EXPECT_TRUE(view->calls.empty()) << "arrow keys stay with the root view";
}

TEST_F(InGame, keys_the_root_view_does_not_keep_go_to_the_map_view_once)
{
    RecordingInGameState* state = push();
    IGPlayEnvironment* root = state->getRootView();
    // Five inputs give four calls: the Escape press, the F9 and F12 releases and the wheel reach
    // the map view once each, but the Escape release does not.
    root->onPress({1, 2}, keys::Escape);
    root->onRelease({1, 2}, keys::Escape);
    root->onRelease({1, 2}, keys::F1 + 8);
    root->onRelease({1, 2}, keys::F1 + 11);
    root->onWheel({1, 2}, -3);
    EXPECT_EQ(view->calls, (std::vector<std::string>{"press 128", "release 152", "release 155", "wheel -3"}));

    // The F12 press pauses and resumes at once and goes no further.
    root->onPress({1, 2}, keys::F1 + 11);
    EXPECT_FALSE(state->getSession()->paused);
    EXPECT_EQ(view->calls.size(), 4u);

    view->calls.clear();
    // With bounce on, the map view hands each input back to the root view; each still appears
    // once, so what comes back up is not sent down again.
    view->bounce = true;
    root->onPress({1, 2}, 'A');
    root->onRelease({1, 2}, 'A');
    root->onWheel({1, 2}, 1);
    EXPECT_EQ(view->calls, (std::vector<std::string>{"press 65", "release 65", "wheel 1"}))
        << "input the map view hands back up ends at the root view";
}

TEST_F(InGame, a_console_line_is_deleted_logged_and_run_and_the_quit_button_needs_a_click)
{
    RecordingInGameState* state = push();
    IGPlayEnvironment* root = state->getRootView();
    // Two rounds show that a second console line is handled the same way after the first was
    // deleted.
    for (int round = 0; round < 2; ++round) {
        auto* line = new IGEdit(CONSOLE_LINE_VIEW_ID, root, Rect{0, 0, 200, 20}, "");
        line->setTextString("set-fow(0)", true);
        // The guard reports whether the line was deleted during the notifications.
        ViewLifeGuard guard(line);
        testing::internal::CaptureStderr();
        root->onNotify(line, 1);
        EXPECT_TRUE(guard.alive()) << "another code leaves the line alone";
        root->onNotify(line, NOTIFY_TEXT_ENTERED);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(guard.alive());
        EXPECT_EQ(root->childFromID(CONSOLE_LINE_VIEW_ID), nullptr);
        EXPECT_NE(log.find("console input: set-fow(0)\n"), std::string::npos) << log;
    }

    // A view with the self-closing id is deleted by the root view on code 7.
    auto* closing = new IGCaptionView(SELF_CLOSING_VIEW_ID, root, Rect{0, 0, 5, 5}, "");
    ViewLifeGuard guard(closing);
    root->onNotify(closing, 7);
    EXPECT_FALSE(guard.alive());

    // Inside the main loop: a press (code 1) of the quit button goes on, its click ends the loop.
    IGCaptionView quitButton(QUIT_BUTTON_VIEW_ID, nullptr, Rect{0, 0, 1, 1}, "");
    int passes = 0;
    // Each pass posts another type 48 event so the loop keeps running: passes 1 and 2 send a press
    // and pass 3 the click, so three passes mean the click ended the loop before a fourth.
    state->onPost = [&] {
        ++passes;
        if (passes >= 10) {
            theGame->quit();  // the click did not end the loop: stop here and fail below
            return;
        }
        root->onNotify(&quitButton, passes < 3 ? 1 : NOTIFY_CLICKED);
        theGame->postEvent(0, 48, 0);
    };
    theGame->postEvent(0, 48, 0);
    theGame->execute();
    EXPECT_EQ(passes, 3);
}

TEST_F(InGame, the_screen_size_broadcast_fits_root_and_map_view_to_the_display)
{
    RecordingInGameState* state = push();
    theConfiguration.width = 800;
    theConfiguration.height = 600;
    // Broadcast 1 fits the root view to the new 800 x 600 configuration and sets the map view's
    // height; broadcast 2 sets the map view's width.
    state->getRootView()->postBroadcast(1, 0);
    EXPECT_EQ(state->getRootView()->rect.width, 800);
    EXPECT_EQ(view->rect.height, 600);
    state->getRootView()->postBroadcast(2, 0);
    EXPECT_EQ(view->rect.width, 800);
}

TEST_F(InGame, a_shutdown_drops_the_display_records_that_point_into_the_groups_it_frees)
{
    GameSession* session = push()->getSession();
    GfxMgr* gfx = session->gfxMgr;
    ObjectEntry oak{};
    oak.typeId = 36;
    oak.anim[1] = oak.anim[2] = 0x7FFFFFFF;
    oak.setPixels(16384, 1280);
    constexpr ObjectId oakId = 0x03000001;
    auto loadAndPlace = [&](ImagePlacement& placement) {
        // The read-only arena is created before each load, including the one after the shutdown.
        createReadOnlyArena();
        gfx->addGroupFromCache("oak", oak.typeId);
        GfxMgr::GfxGroup* group = gfx->getGroup(graphicsIdOfType(oak.typeId));
        DisplayProperties& props = getProperties(oakId, group, &oak, 0.0, session);
        EXPECT_EQ(props.group, group);
        return getImagePlacement(placement, props, 1);
    };
    ImagePlacement first;
    ASSERT_TRUE(loadAndPlace(first));
    // The shutdown frees the loaded groups; a second load giving the same placement shows that no
    // display record still pointed into a freed group.
    session->shutdownGame();
    ImagePlacement again;
    ASSERT_TRUE(loadAndPlace(again));
    EXPECT_FLOAT_EQ(again.left, first.left);
    EXPECT_FLOAT_EQ(again.bottom, first.bottom);
}

} // namespace
