// The strip under the menu bar: the nine tool buttons, the player list with
// the current player's flag, zoom, undo and undo-all, the start-position
// buttons, the fog-of-war switch and the document-kind switch.
#pragma once

#include "game/ui/IGCaptionView.h"

#include <vector>

class EditInGameState;
class EditorEnvironment;
class GameSession;
class IGAlphaImage;
class IGComboBox;
class IGCoolButton;
class IGImage;
class IGListItemStore;

class EditorToolBar : public IGCaptionView {
public:
    static constexpr int32_t Id = 12000;
    static constexpr int32_t FogId = 65;
    static constexpr int32_t PlayerListId = 66;
    static constexpr int32_t ZoomInId = 67;
    static constexpr int32_t ZoomNormalId = 68;
    static constexpr int32_t ZoomOutId = 69;
    static constexpr int32_t UndoId = 75;
    static constexpr int32_t UndoAllId = 77;
    static constexpr int32_t StartPosId = 79;
    static constexpr int32_t ScrollStartId = 80;
    static constexpr int32_t EditTypeId = 81;
    static constexpr int32_t FlagId = 610;

    EditorToolBar(Rect rect, EditorEnvironment* environment);
    ~EditorToolBar() override;

    void onNotify(IGViewBase* sender, int32_t code) override;
    void onPaint() override;
    void onLeave() override;
    // Passes the move on to the map view at the same screen position.
    bool onMove(const Point<int>& p) override;
    // Only closes the player list; the press goes no further.
    bool onPress(const Point<int>& p, int32_t key) override;

    void refreshMe();
    void closeDropDown();
    // A control of "toolbar.dlg", or null when the description lacks it.
    IGViewBase* control(int32_t id) const;

    Rect openRect;
    Rect closedRect;
    std::vector<IGCoolButton*> toolButtons;
    IGListItemStore* playerItems = nullptr;
    EditorEnvironment* frame = nullptr;
    IGComboBox* playerCombo = nullptr;
    IGImage* playerFlag = nullptr;
    IGAlphaImage* dialog = nullptr;
    GameSession* gameSession = nullptr;
    EditInGameState* state = nullptr;

private:
    void zoomKey(int32_t key);
    void restoreDepth();

    // The bar's place among its siblings before the open list brought it to
    // the front; -1 while the bar is where it was.
    int32_t depthBeforeList = -1;
};
