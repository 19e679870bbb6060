// The map information dialog: a small panel with the document's map name and
// the map's size. At most one is open; a click closes it.
#pragma once

#include "game/ui/IGCaptionView.h"

constexpr int32_t MAP_INFO_VIEW_ID = 30400;

class MapInfoViewDialog : public IGCaptionView {
public:
    MapInfoViewDialog(IGViewBase* parent, const Rect& rect);
    ~MapInfoViewDialog() override;

    void onPaint() override;
    bool onPress(const Point<int>& p, int32_t key) override;
    bool onRelease(const Point<int>& p, int32_t key) override;
};

// Opens the dialog over the current root view unless one is open.
void openMapInfoViewDialog();
// The open dialog, or null.
MapInfoViewDialog* openMapInfoView();
