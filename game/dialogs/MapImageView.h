// The picture of the whole map in the map information dialog: on a map of the
// largest size one preview pixel stands for 64 units of the map view's
// position; a smaller map's picture is stretched over the same view, and its
// pixels stand for as much less. It marks where the map view looks and where
// each player starts; a click or a drag scrolls the map view there.
#pragma once

#include "game/ui/IGCaptionView.h"
#include "game/ui/IGImageResource.h"

class GameState;
class MapStore;

constexpr float MAP_PREVIEW_SCALE = 64.0f;

class MapImageView : public IGCaptionView {
public:
    MapImageView(int32_t id, IGViewBase* parent, const Rect& rect);

    // Renders the map into the picture, which then stays as it is.
    void refresh(const MapStore* map);

    void onPaint() override;
    bool onDrag(const Point<int>& p) override;
    bool onPress(const Point<int>& p, int32_t key) override;

    IGOwnerImageResource image;
    GameState* state = nullptr;
    // The size in cells of the map the picture shows.
    int32_t mapWidth = 256, mapHeight = 256;

    // A preview point as a map-view position, and back (truncated).
    void toPosition(const Point<int>& p, float position[2]) const;
    Point<int> toPreview(float x, float y) const;

private:
    void scrollMapViewTo(const Point<int>& p);
};

// 0xAARRGGBB to ARGB4444, keeping each channel's high nibble.
inline uint16_t toArgb4444(uint32_t p)
{
    return uint16_t(((p >> 4) & 0x000F) | ((p >> 8) & 0x00F0) | ((p >> 12) & 0x0F00) | ((p >> 16) & 0xF000));
}
