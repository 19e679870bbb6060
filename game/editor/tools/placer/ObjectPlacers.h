// The four object placer panels: persons and buildings of the player being
// edited, resources and animals (or the brush types), and what the robbers
// have. Each decides its list, its placing player and its toggles.
#pragma once

#include "game/editor/tools/placer/PlacerBase.h"

// Persons and buildings need an actual player; both close themselves when a refresh finds none.
class PlayerPlacerBase : public PlacerBase {
public:
    using PlacerBase::PlacerBase;
    void doRefresh() override;

protected:
    // The actual player's id, or 0 when there is no such player.
    uint8_t actualPlayerId() const;
    // Hands the panel's icon and its status text, named for the actual
    // player, to the title and the status bar; again whenever the player changes.
    void showToolInfo(const char* icon, unsigned textId);

private:
    const char* toolIcon = nullptr;
    unsigned statusTextId = 0;
};

class UnitPlacer : public PlayerPlacerBase {
public:
    UnitPlacer(Rect rect, EditorEnvironment* environment);
    ~UnitPlacer() override;
    void fillList() override;
    void onOptional(int32_t which) override;
    bool isTypePlaceable(uint32_t typeId, RecordHandle properties) const;
};

class CBuildingPlacer : public PlayerPlacerBase {
public:
    CBuildingPlacer(Rect rect, EditorEnvironment* environment);
    ~CBuildingPlacer() override;
    void fillList() override;
    void onOptional(int32_t which) override;
    bool checkPalace(uint32_t typeId, RecordHandle properties) const;
};

class ResourcePlacer : public PlacerBase {
public:
    ResourcePlacer(Rect rect, EditorEnvironment* environment);
    ~ResourcePlacer() override;
    void fillList() override;
    void onOptional(int32_t which) override;
    void doRefresh() override;
};

class RobberPlacer : public PlacerBase {
public:
    RobberPlacer(Rect rect, EditorEnvironment* environment);
    ~RobberPlacer() override;
    void fillList() override;
    void onOptional(int32_t which) override;
    void doRefresh() override;
};
