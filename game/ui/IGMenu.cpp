/*
 * Implements the pop-up menu. It takes the mouse as soon as it is built and paints one flat fill
 * over its whole area. A closing press destroys it, and every other press goes to the base view.
 */
#include "game/ui/IGMenu.h"

#include "functional/framework/Trace.h"
#include "game/ui/PaintFunctions.h"
#include "platform/Window.h"

IGMenu::IGMenu(int32_t id, IGViewBase* parent, const Rect& rect) : IGViewBase(id, parent, rect)
{
    beginMouse();
}

IGMenu::~IGMenu() = default;

void IGMenu::onPaint()
{
    TraceScope scope("IGMenu::onPaint");
    PaintContext pc;
    environment->getPaint(this, pc, viewportClip);
    fillRect(pc, getLocalRect(), 0x0777);
}

bool IGMenu::onPress(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGMenu::onPress");
    if (key == platform::keys::MouseRight || (key == platform::keys::MouseLeft && !rectContains(getLocalRect(), p))) {
        // The object is gone from here on. Returning true at once tells the caller the press was
        // handled, so nothing of the menu is reached again.
        delete this;
        return true;
    }
    return IGViewBase::onPress(p, key);
}
