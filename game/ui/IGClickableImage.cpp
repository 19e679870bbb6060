/*
 * Shows an owned IGOwnerImageResource made in the view's size and deleted with the view. A left
 * press captures the mouse. The press, every drag while captured and the release each send the
 * packed position to the parent, and the release ends capture.
 */
#include "game/ui/IGClickableImage.h"

#include "functional/framework/Trace.h"
#include "game/ui/IGImageResource.h"
#include "platform/Window.h"

#include <algorithm>

IGClickableImage::IGClickableImage(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption)
    : IGAlphaImage(id, parent, rect, caption), picture(new IGOwnerImageResource)
{
    picture->open(rect.width, rect.height);
    setImage(picture);
}

IGClickableImage::~IGClickableImage()
{
    delete picture;
}

int32_t IGClickableImage::packPosition(const Point<int>& p)
{
    // For example, (5, 3) packs to 5 | 3 << 10 = 3077, and (-4, 2000) clamps to 0 | 1023 << 10 =
    // 1047552.
    return std::clamp(p.x, 0, 1023) | std::clamp(p.y, 0, 1023) << 10;
}

bool IGClickableImage::onPress(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGClickableImage::onPress");
    if (key == platform::keys::MouseLeft) {
        beginMouse();
        notify(packPosition(p));
        return true;
    }
    if (key == platform::keys::MouseRight) {
        // A right press sends its position with bit 20 but takes no capture.
        notify(packPosition(p) | RIGHT_PRESS_BIT);
        return true;
    }
    return IGAlphaImage::onPress(p, key);
}

bool IGClickableImage::onDrag(const Point<int>& p)
{
    TraceScope scope("IGClickableImage::onDrag");
    if (getMouseOwner() != this)
        return IGAlphaImage::onDrag(p);
    notify(packPosition(p));
    return true;
}

bool IGClickableImage::onRelease(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGClickableImage::onRelease");
    // Releases by other keys, or while another view holds the mouse, go to the base class.
    if (key != platform::keys::MouseLeft || getMouseOwner() != this)
        return IGAlphaImage::onRelease(p, key);
    endMouse();
    notify(packPosition(p));
    return true;
}
