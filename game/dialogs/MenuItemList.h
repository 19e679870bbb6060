// The drop-down list of one menu of the editor's menu bar: one push button
// per row, laid out under a 20-pixel band, whose notifications go on to the
// menu bar unchanged. While open, the menu bar covers the screen so that it
// sees a press anywhere and can close the list.
#pragma once

#include "game/ui/IGCaptionView.h"

#include <string>
#include <vector>

class IGCoolButton;
class IGImageResourceBase;

class MenuItemList : public IGCaptionView {
public:
    struct MenuItem {
        IGImageResourceBase* icon = nullptr;
        bool showIcon = false;
        Point<int> iconSize{0, 0};
        IGCoolButton* button = nullptr;
        bool highlighted = false;
        MenuItemList* subList = nullptr;
    };

    static constexpr int32_t rowPitch = 20;
    static constexpr int32_t subListId = 3000;

    MenuItemList(int32_t id, IGViewBase* parent);
    ~MenuItemList() override;

    int32_t addMenuItem(int32_t id, std::string caption, Point<int> iconSize, IGImageResourceBase* icon);
    int32_t addSubItem(int32_t id, int32_t parentItemId, std::string caption, Point<int> iconSize,
                       IGImageResourceBase* icon);
    void setOpen(bool open);
    void setItemState(int32_t id, bool active);
    void setItemIconState(int32_t id, bool show);
    void setItemsCaption(int32_t id, const std::string& caption);
    void resize(const std::string& caption);
    void doHighlight();

    void onNotify(IGViewBase* sender, int32_t code) override;
    void onPaint() override;
    void onLeave() override;
    bool onMove(const Point<int>& p) override;

    std::vector<MenuItem*> items;
    bool open = false;

private:
    MenuItem* itemWithId(int32_t id) const;
};
