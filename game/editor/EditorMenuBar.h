// The strip along the top of the editor's screen: seven menu titles whose
// drop-down lists run the editor's commands, and a close button. It keeps
// the rectangle it was built with, to which a closing menu list returns it,
// and a press anywhere closes the open menu unless the press falls inside it.
#pragma once

#include "game/ui/IGCaptionView.h"

#include <vector>

class DataBase;
class EditInGameState;
class EditorEnvironment;
class GameSession;
class IGAlphaImage;
class IGCoolButton;
class MenuItemList;

// Where the random map dialog opens; it keeps its last place.
extern Rect mapDialogRect;

class EditorMenuBar : public IGCaptionView {
public:
    static constexpr int32_t Id = 14000;
    static constexpr int32_t CloseButtonId = 10003;

    // A bare bar without titles or lists, for what only needs its press rule.
    EditorMenuBar(int32_t id, IGViewBase* parent, const Rect& rect);
    // The editor's bar: "eigsubmenu.dlg", the seven lists and the close button.
    EditorMenuBar(const Rect& rect, EditorEnvironment* environment);
    ~EditorMenuBar() override;

    void onNotify(IGViewBase* sender, int32_t code) override;
    void onPaint() override;
    bool onMove(const Point<int>& p) override;
    bool onPress(const Point<int>& p, int32_t key) override;

    void refreshMe();
    // The first menu list among the children that is open, or null.
    MenuItemList* openMenu() const;
    // The list with the given id (101, 201 ... 701), or null.
    MenuItemList* menu(int32_t listId) const;
    // The title control with the given index 0..6, or null when the description lacks it.
    IGViewBase* title(int32_t index) const;

    uint32_t slotCount = 0;
    IGCoolButton* closeButton = nullptr;
    EditorEnvironment* frame = nullptr;
    IGAlphaImage* dialog = nullptr;
    GameSession* session = nullptr;
    DataBase* database = nullptr;
    EditInGameState* state = nullptr;
    std::vector<MenuItemList*> menus;
    // The rectangle while no list is open.
    Rect normalRect;

private:
    void runCommand(int32_t id);
    void toggleBar(IGViewBase* bar, int32_t entryId);
    void closeToolBarList();
};

// "Version: 2.05\r\n", or with a beta value "Version: 2.05 beta (Build #7)\r\n".
std::string editorVersionLine();
