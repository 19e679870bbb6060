// The editor's menu bar as its menus and dialogs use it: it keeps the
// rectangle it was built with, to which a closing menu list returns it, and
// a press anywhere closes the open menu unless the press falls inside it.
#pragma once

#include "game/ui/IGCaptionView.h"

class MenuItemList;

class EditorMenuBar : public IGCaptionView {
public:
    EditorMenuBar(int32_t id, IGViewBase* parent, const Rect& rect);

    bool onPress(const Point<int>& p, int32_t key) override;
    // The first menu list among the children that is open, or null.
    MenuItemList* openMenu() const;

    const Rect normalRect;
};
