// The base of the placer panels that place for the player being edited
// (persons and buildings): the placing player, and the tool's icon and status
// text named for that player.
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
