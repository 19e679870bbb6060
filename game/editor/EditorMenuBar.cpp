#include "game/editor/EditorMenuBar.h"

#include "game/dialogs/MenuItemList.h"

EditorMenuBar::EditorMenuBar(int32_t id, IGViewBase* parent, const Rect& rect)
    : IGCaptionView(id, parent, rect, ""), normalRect(rect)
{
}

MenuItemList* EditorMenuBar::openMenu() const
{
    for (IGViewBase* child = firstChild; child; child = child->next)
        if (auto* menu = dynamic_cast<MenuItemList*>(child); menu && menu->open)
            return menu;
    return nullptr;
}

bool EditorMenuBar::onPress(const Point<int>& p, int32_t)
{
    if (MenuItemList* menu = openMenu(); menu && !rectContains(menu->rect, p))
        menu->setOpen(false);
    return true;
}
