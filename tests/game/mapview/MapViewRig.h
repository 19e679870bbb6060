// A map view over an 800 x 600 root view, drawing the painter rig's 16 x 16
// map, with the tick count and key states under the test's control.
#pragma once

#include "PainterRig.h"
#include "game/ui/MouseAnimation.h"
#include "game/mapview/AnimationSlot.h"
#include "game/mapview/IGMapView.h"
#include "game/mapview/IGMapViewState.h"
#include "game/mapview/MapViewInput.h"
#include "game/state/EIGMapView.h"
#include "game/ui/IGViewEnvironment.h"

#include <map>
#include <set>

namespace mapview {

struct FakeInput {
    static inline uint32_t now = 1000;
    static inline std::set<int32_t> down;
    FakeInput()
    {
        now = 1000;
        down.clear();
        mapViewInput.ticks = [] { return now; };
        mapViewInput.keyDown = [](int32_t code) { return down.count(code) != 0; };
    }
    ~FakeInput() { mapViewInput = MapViewInput{}; }
};

// Nine cursor animations that only halt, so that the states' cursor changes
// can be read back with getMouseAnimation.
struct CursorAnimations {
    uint32_t offsets[9] = {};
    uint32_t program[1] = {'H'};
    MouseAnimationData saved = mouseAnimationData;
    CursorAnimations()
    {
        mouseAnimationData = MouseAnimationData{9, offsets, 1, program};
        resetMouseAnimation();
    }
    ~CursorAnimations()
    {
        mouseAnimationData = saved;
        resetMouseAnimation();
    }
};

// A state that counts its deletions and exposes the base's conversions.
struct CountingState : IGMapViewState {
    CountingState(IGMapView* view, int* deaths) : IGMapViewState(view), deaths(deaths) {}
    ~CountingState() override { ++*deaths; }
    using IGMapViewState::borderCell;
    using IGMapViewState::cellAt;
    using IGMapViewState::mapPixelAt;
    int* deaths;
};

// A parent that records the notifications of the map view.
struct NotifiedRoot : IGViewEnvironment {
    using IGViewEnvironment::IGViewEnvironment;
    void onNotify(IGViewBase*, int32_t code) override { codes.push_back(code); }
    std::vector<int32_t> codes;
};

// The editor's view, counting the cells its terrain operation is asked for
// while `counting` is set instead of changing them.
struct CountingEditorView : EIGMapView {
    using EIGMapView::EIGMapView;
    void setTerrainTileAt(Point<int> cell, int32_t cls, int32_t tile, MapStore* store, MapMgr* mgr) override
    {
        if (counting)
            ++asked[{cell.x, cell.y}];
        else
            EIGMapView::setTerrainTileAt(cell, cls, tile, store, mgr);
    }
    bool counting = false;
    std::map<std::pair<int, int>, int> asked;
};

struct MapViewRig : PainterRig {
    FakeInput input;
    NotifiedRoot root{Rect{0, 0, 800, 600}};
    int deaths = 0;
    CountingEditorView* view = nullptr;

    MapViewRig()
    {
        environment->setDisplaySize(800, 600);
        root.setPaintDevice(&*environment);
        view = new CountingEditorView(7, &root, Rect{0, 0, 800, 600}, nullptr);
        InGamePainter& p = *view->getPainter();
        p.mapMgr = &mapMgr;
        p.gfxMgr = &groups.gfx;
        p.setSession(session.get());
        view->zoomStep();
        centreOn(8, 8);
        root.postMove({400, 300});  // the view is the hover view
    }
    ~MapViewRig()
    {
        delete view;
    }
    InGamePainter& vp() { return *view->getPainter(); }

    void centreOn(float x, float y)
    {
        float pixel[2];
        cellToMapPixel(pixel, x, y);
        view->setScrollPosition(pixel);
    }
    // The view point of a map pixel.
    Point<int> screenOf(float mx, float my)
    {
        float sx, sy;
        vp().toScreen(mx, my, sx, sy);
        return Point<int>{int32_t(std::lround(sx)), int32_t(std::lround(sy))};
    }
    Point<int> screenOfCell(int x, int y)
    {
        float pixel[2];
        cellToMapPixel(pixel, float(x), float(y));
        return screenOf(pixel[0] + 0.5f, pixel[1] + 16.5f);  // inside the cell's diamond
    }
    void click(Point<int> p, int32_t key = platform::keys::MouseLeft)
    {
        root.postMove(p);
        root.postPress(key);
        root.postRelease(key);
    }
    void drag(Point<int> from, Point<int> to)
    {
        root.postMove(from);
        root.postPress(platform::keys::MouseLeft);
        root.postDrag(to);
        root.postRelease(platform::keys::MouseLeft);
    }
};

} // namespace mapview
