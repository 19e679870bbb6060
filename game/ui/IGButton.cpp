/*
 * Turns mouse input into the notifications listed for buttons. A left press captures the mouse and
 * marks the button pressed; a left release by the captor ends capture, sends 3, and sends 2 only
 * when released inside. Movement and drags are swallowed.
 */
#include "game/ui/IGButton.h"

#include "functional/framework/Trace.h"
#include "platform/Window.h"

IGButton::IGButton(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption)
    : IGCaptionView(id, parent, rect, caption)
{
}

IGButton::~IGButton() = default;

void IGButton::onHover()
{
    notify(4);
}

void IGButton::onLeave()
{
    notify(5);
}

// Returning true keeps movement from reaching the base class.
bool IGButton::onMove(const Point<int>&)
{
    return true;
}

bool IGButton::onDrag(const Point<int>&)
{
    return true;
}

bool IGButton::onPress(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGButton::onPress");
    // A right press only notifies; it neither captures nor changes state.
    if (key == platform::keys::MouseRight) {
        notify(7);
        return true;
    }
    if (key != platform::keys::MouseLeft)
        return IGViewBase::onPress(p, key);
    beginMouse();
    state = true;
    // Tab-style buttons flip on the press itself: checked becomes true only if it was false and
    // toggle is set.
    if (actAsTab)
        checked = !checked && toggle;
    notify(1);
    return true;
}

bool IGButton::onRelease(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGButton::onRelease");
    if (getMouseOwner() != this || key != platform::keys::MouseLeft)
        return IGViewBase::onRelease(p, key);
    // endMouse can lead to the button's deletion, so the guard is checked before any member is
    // touched.
    ViewLifeGuard self(this);
    endMouse();
    if (!self.alive())
        return true;
    state = false;
    bool inside = p.x >= 0 && p.x < rect.width && p.y >= 0 && p.y < rect.height;
    // The parent may delete the button inside a notification (dialogs close
    // on a click): nothing touches the button after one that deleted it.
    bool flip = inside ? !actAsTab : actAsTab;
    if (!notifyAlive(3))
        return true;
    if (flip)
        checked = !checked && toggle;
    if (inside)
        notify(2);
    return true;
}

// Deactivating or activating also clears the checked and pressed states.
void IGButton::setActive(bool on)
{
    checked = false;
    state = false;
    IGViewBase::setActive(on);
}
