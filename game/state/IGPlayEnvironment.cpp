/*
 * Implements the in-game root view. Notifications are dispatched by the sender's id. The arrow
 * keys set keyScrollVelocity, which InGameState turns into map scrolling each frame. Other
 * presses, releases and wheel turns go on to mapView, which setMapView on the owning state
 * assigns. Each forward raises a flag through ForwardFlag for exactly the span of that one call,
 * so an event coming back from the map view is swallowed instead of being forwarded again.
 */
#include "game/state/IGPlayEnvironment.h"

#include "functional/framework/Game.h"
#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "game/core/CommandMap.h"
#include "game/dialogs/MapInfoViewDialog.h"
#include "game/main/Configuration.h"
#include "game/mapview/IGMapView.h"
#include "game/session/GameSession.h"
#include "game/state/InGameState.h"
#include "game/ui/IGEdit.h"
#include "platform/Window.h"

#include <string>

namespace keys = platform::keys;

namespace {

// True while a call forwarded to the map view runs, so that what the map view
// passes back up ends here instead of going round.
bool forwardingPress = false;
bool forwardingRelease = false;
bool forwardingWheel = false;

// The constructor raises the flag and the destructor lowers it, so it also drops if the forwarded
// call throws.
struct ForwardFlag {
    explicit ForwardFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~ForwardFlag() { flag_ = false; }
    bool& flag_;
};

} // namespace

// The size comes from the configuration, not from the window.
int32_t screenWidth() { return int32_t(theConfiguration.width); }
int32_t screenHeight() { return int32_t(theConfiguration.height); }

IGPlayEnvironment::IGPlayEnvironment(const Rect& rect, InGameState* owner) : IGViewEnvironment(rect), owner(owner) {}

void IGPlayEnvironment::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("IGPlayEnvironment::onNotify");
    // sender is dereferenced unchecked here, so callers must pass a real view.
    switch (sender->id) {
    case CONSOLE_LINE_VIEW_ID: {
        auto* line = dynamic_cast<IGEdit*>(sender);
        if (code != NOTIFY_TEXT_ENTERED || !line)
            return;
        // The text is copied before the line view is deleted, because it is needed afterwards.
        const std::string text = line->getText();
        // Nothing touches the control after its notification returns.
        delete sender;
        logPrintf("console input: %s\n", text.c_str());
        executeCommand(text);
        return;
    }
    case SELF_CLOSING_VIEW_ID:
        // A view with this id removes itself by sending any notification.
        delete sender;
        return;
    case QUIT_BUTTON_VIEW_ID:
        if (code == NOTIFY_CLICKED && theGame)
            theGame->quit();
        return;
    case MAP_POSITION_VIEW_ID:
        // Bits 0-9 of code give x, bits 10-19 give y, and any of the top 12 bits rejects it.
        // Example: 0x2805 gives x 5, y 10, which scrolls to (320, 640).
        if ((uint32_t(code) & 0xFFF00000u) == 0 && mapView) {
            const float point[2] = {float((code & 0x3FF) * 64), float(((code >> 10) & 0x3FF) * 64)};
            mapView->scrollTo(point, 100);
        }
        return;
    default:
        return;
    }
}

void IGPlayEnvironment::onAnimate(int32_t steps, int32_t)
{
    // animateInfo runs once per step; zero or negative steps do nothing.
    for (int32_t i = 0; i < steps; ++i) {
        TraceScope step("IGPlayEnvironment::animateInfo");
        animateInfo();
    }
}

bool IGPlayEnvironment::onPress(const Point<int>& p, int32_t key)
{
    switch (key) {
    case keys::F1 + 8:
        openMapInfoViewDialog();
        return true;
    case keys::F1 + 11:
        // Without an owner or a session, the key is still consumed.
        if (GameSession* session = owner ? owner->getSession() : nullptr) {
            session->setPause(true);
            session->setPause(false);
        }
        return true;
    case keys::Left:
        // On an axis, the last press wins.
        keyScrollVelocity[0] = -scrollStep;
        return true;
    case keys::Right:
        keyScrollVelocity[0] = scrollStep;
        return true;
    case keys::Up:
        keyScrollVelocity[1] = -scrollStep;
        return true;
    case keys::Down:
        keyScrollVelocity[1] = scrollStep;
        return true;
    default:
        // A re-entrant call, or one with no map view, is consumed and goes nowhere.
        if (forwardingPress || !mapView)
            return true;
        ForwardFlag flag(forwardingPress);
        return mapView->onPress(p, key);
    }
}

bool IGPlayEnvironment::onRelease(const Point<int>& p, int32_t key)
{
    switch (key) {
    case keys::Escape:
        return true;
    case keys::Left:
    case keys::Right:
        // Releasing either key on an axis stops that axis, even while the opposite key is still
        // held.
        keyScrollVelocity[0] = 0;
        return true;
    case keys::Up:
    case keys::Down:
        keyScrollVelocity[1] = 0;
        return true;
    default:
        if (forwardingRelease || !mapView)
            return true;
        ForwardFlag flag(forwardingRelease);
        return mapView->onRelease(p, key);
    }
}

bool IGPlayEnvironment::onWheel(const Point<int>& p, int32_t delta)
{
    if (forwardingWheel || !mapView)
        return true;
    ForwardFlag flag(forwardingWheel);
    return mapView->onWheel(p, delta);
}

void IGPlayEnvironment::onBroadcast(int32_t code, int32_t)
{
    if (code == 1)
        fitToScreen();
}

void IGPlayEnvironment::fitToScreen()
{
    // The root view and then the map view each get the full screen and are told of their new
    // position.
    rect = Rect{0, 0, screenWidth(), screenHeight()};
    onPosition();
    if (owner && owner->getMapView()) {
        owner->getMapView()->rect = rect;
        owner->getMapView()->onPosition();
    }
}
