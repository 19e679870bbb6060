// The movable window every editor dialog and tool panel derives from: a
// dark frame with a 34-pixel title bar, dragged by any part that does not
// take the press itself, kept inside the screen, rolled up and closed by
// its optional title buttons. A modal dialog switches the editor's bars off.
#pragma once

#include "game/ui/IGCaptionView.h"

#include <string>

class DataBase;
class GameSession;
class GameState;
class IGImage;

class EditorDialogBase : public IGCaptionView {
public:
    static constexpr int32_t titleBarHeight = 34;

    EditorDialogBase(int32_t id, IGViewBase* parent, Rect rect, std::string caption, bool modal,
                     bool hasTitleButtons);
    ~EditorDialogBase() override;

    void setModal(bool on);
    // Moves the dialog so that dragStart comes under the point (own coordinates).
    void setNewPosition(const Point<int>& point);
    void setToolInfo(std::string iconFileName, std::string statusText);

    void onAnimate(int32_t steps, int32_t value) override;
    void onPaint() override;
    bool onDrag(const Point<int>& p) override;
    bool onPress(const Point<int>& p, int32_t key) override;
    bool onRelease(const Point<int>& p, int32_t key) override;

    GameState* gameState = nullptr;
    GameSession* gameSession = nullptr;
    DataBase* database = nullptr;
    IGViewBase* dialogRoot = nullptr;
    void* owner = nullptr;
    bool hasTitleButtons = false;
    Rect moveBounds;
    int32_t titleHeight = titleBarHeight;
    IGImage* titleImage = nullptr;
    bool modal = false;
    bool minimized = false;
    bool fixedPosition = false;
    Rect minimizeRect;
    Rect closeRect;
    Rect restoreRect;
    Point<int> dragStart{0, 0};
    IGImage* minimizeButton = nullptr;
    IGImage* closeButton = nullptr;

private:
    void placeTitleButtons();
    void toggleMinimized();
};
