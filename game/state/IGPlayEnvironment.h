// The root view of the in-game interface. What no view below handles ends
// here: the console line and a few other notifications, the map information
// and pause keys, arrow-key scrolling, and the keys and wheel turns that go
// on to the map view.
#pragma once

#include "game/ui/IGViewEnvironment.h"

class IGMapView;
class InGameState;

// Notifications that climb to the root view.
constexpr int32_t CONSOLE_LINE_VIEW_ID = 666;
constexpr int32_t SELF_CLOSING_VIEW_ID = 100000;
constexpr int32_t QUIT_BUTTON_VIEW_ID = 100;
constexpr int32_t MAP_POSITION_VIEW_ID = 203;
constexpr int32_t NOTIFY_TEXT_ENTERED = 0x1000;
constexpr int32_t NOTIFY_CLICKED = 2;

class IGPlayEnvironment : public IGViewEnvironment {
public:
    IGPlayEnvironment(const Rect& rect, InGameState* owner);

    void onNotify(IGViewBase* sender, int32_t code) override;
    void onAnimate(int32_t steps, int32_t value) override;
    bool onPress(const Point<int>& p, int32_t key) override;
    bool onRelease(const Point<int>& p, int32_t key) override;
    bool onWheel(const Point<int>& p, int32_t delta) override;
    void onBroadcast(int32_t code, int32_t value) override;

    void animateInfo() {}
    // The root view and the owner's map view take the display's size.
    void fitToScreen();

    IGMapView* mapView = nullptr;
    InGameState* owner;
};

// The size of the display the root view covers.
int32_t screenWidth();
int32_t screenHeight();
