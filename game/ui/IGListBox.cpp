/*
 * A list box over an item store. Content is measured in pixels, and `scrollOffset` says how far
 * the content is scrolled. Scroll and margin changes go through `scrollTo`, which clamps the
 * offset and calls `updateLayout` to place the arrow buttons, drop button and slider. Painting in
 * `drawList` first follows changes to the store's item count and then draws header and rows. While
 * painting, it records the hovered row that `reportHover` later announces. Mouse handlers capture
 * the mouse on press and act on release. Notification handlers may destroy the list, so handlers
 * that notify use a life guard before touching members again.
 */
#include "game/ui/IGListBox.h"

#include "functional/framework/Trace.h"
#include "functional/render/SurfaceDesc.h"
#include "game/ui/IGImageButton.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGListItemStore.h"
#include "game/ui/IGSlider.h"
#include "game/ui/PaintFunctions.h"
#include "platform/Time.h"
#include "platform/Window.h"

#include <algorithm>

namespace {

constexpr int32_t buttonSize = 16;
constexpr int32_t upArrowId = 1;
constexpr int32_t downArrowId = 2;
constexpr int32_t dropButtonId = 4;
constexpr int32_t sliderId = 5;
// Seconds between two left releases on the same item for them to count as a double click.
constexpr double doubleClickTime = 0.5;
// One wheel notch of delta, and the pixels each notch scrolls.
constexpr int32_t wheelNotch = 120;
constexpr int32_t pixelsPerNotch = 10;
// Pixels per arrow step, and the animation rate used while an arrow is held.
constexpr int32_t arrowPixels = 10;
constexpr int32_t arrowRate = 10;

double systemClock()
{
    // Converts the tick count to seconds by multiplying it by 0.001.
    return platform::tickCount() * 0.001;
}

double (*clickClock)() = systemClock;

} // namespace

void setListBoxClock(double (*clock)())
{
    // A null clock falls back to the system clock, so `clickClock` is never null.
    clickClock = clock ? clock : systemClock;
}

IGListBox::IGListBox(int32_t id, IGViewBase* parent, const Rect& rect, int32_t dropDownHeight, bool withSlider)
    : IGCaptionView(id, parent, rect, ""), dropDownHeight(dropDownHeight), fullRect(rect)
{
    if (withSlider) {
        // The slider starts hidden at a placeholder rectangle; `updateLayout` gives it its real
        // place.
        slider = new (TRACKED("IGListBox, IGSlider")) IGSlider(sliderId, this, Rect{10, 10, 15, 80}, true, "");
        slider->setVisible(false);
    }
    // The arrows are children found again by id through `arrow`, and they get their rectangles
    // from `updateLayout`.
    new (TRACKED("IGListBox, IGImageButton")) IGImageButton(upArrowId, this, Rect{});
    new (TRACKED("IGListBox, IGImageButton")) IGImageButton(downArrowId, this, Rect{});
    // A drop button exists only for drop-down lists, which have a header height other than 0.
    if (dropDownHeight != 0)
        new IGImageButton(dropButtonId, this, Rect{});
}

IGListBox::~IGListBox() = default;

IGImageButton* IGListBox::arrow(int32_t childId) const
{
    // Assumes any child with this id is an image button; answers null when there is none, which
    // `updateLayout` skips.
    return static_cast<IGImageButton*>(childFromID(childId));
}

void IGListBox::setItemStore(IGListItemStore* store)
{
    itemStore = store;
    // The layout and the remembered item count are not touched here; the next paint's
    // `followItemCount` catches up.
    scrollOffset = 0;
}

void IGListBox::setSelection(int32_t index)
{
    // A changed selection forgets the last click time. Two releases therefore count as a double
    // click only on the same item: after a switch, the previous time is 0 and the gap is far above
    // 0.5 s.
    if (index != selection)
        lastClickTime = 0.0;
    selection = index;
}

void IGListBox::scrollTo(int32_t offset)
{
    if (!itemStore) {
        scrollOffset = 0;
    } else {
        // The largest offset is the content plus margins minus the view height, and never below 0.
        // With totalHeight 300, top and bottom margins 4 and height 200, this is 300 + 4 + 8 - 200
        // = 112, so 150 becomes 112 and -5 becomes 0.
        int64_t largest = std::max<int64_t>(
            0, int64_t(itemStore->totalHeight) + marginTop + 2 * int64_t(marginBottom) - rect.height);
        scrollOffset = int32_t(std::clamp<int64_t>(offset, 0, largest));
    }
    updateLayout();
}

void IGListBox::scrollBy(int32_t delta)
{
    // The sum is formed in 64 bits and clamped to the int32 range, so large deltas cannot wrap
    // before `scrollTo` clamps again.
    scrollTo(int32_t(std::clamp<int64_t>(int64_t(scrollOffset) + delta, INT32_MIN, INT32_MAX)));
}

void IGListBox::updateLayout()
{
    TraceScope scope("IGListBox::updateLayout");
    int32_t w = rect.width, h = rect.height, d = dropDownHeight;
    // Scrollable when content plus top and bottom margins is taller than the view.
    bool scrollable =
        itemStore && int64_t(itemStore->totalHeight) + marginTop + marginBottom - int64_t(h) > 0;
    // The arrows are shown only when the list is open, has more content than fits and has a skin
    // to draw them with.
    bool arrowsShown = isOpen && scrollable && skinImage;
    struct Placement {
        int32_t id;
        Rect r;
        int32_t cell;
    };
    // The up arrow sits at the right just below the header (y = dropDownHeight), the down arrow at
    // the bottom right and the drop button in the header's right corner. The numbers are skin
    // cells.
    const Placement placements[] = {{upArrowId, {w - buttonSize, d, buttonSize, buttonSize}, 0},
                                    {downArrowId, {w - buttonSize, h - buttonSize, buttonSize, buttonSize}, 1},
                                    {dropButtonId, {w - buttonSize, 0, buttonSize, buttonSize}, 1}};
    for (const Placement& pl : placements) {
        IGImageButton* b = arrow(pl.id);
        if (!b)
            continue;
        b->rect = pl.r;
        b->onPosition();
        // Both states get the same cell, so pressing does not change the arrow's look.
        b->setCell(0, pl.cell);
        b->setCell(1, pl.cell);
        b->setImage(skinImage);
        // The drop button's visibility is left as it is; only the arrows follow `arrowsShown`.
        if (pl.id != dropButtonId)
            b->setVisible(arrowsShown);
    }
    if (!slider)
        return;
    // A thumb longer than a button widens the slider to the left by the difference.
    int32_t widen = std::max(0, slider->thumbLength - buttonSize);
    // With a skin, the slider fills the gap between the arrows. For height 200 and header 20, it
    // runs from y 36 with height (200 - 16) - 36 = 148. Without a skin it spans the full height.
    if (skinImage)
        slider->rect = Rect{w - buttonSize - widen, d + buttonSize, buttonSize + widen,
                            (h - buttonSize) - (d + buttonSize)};
    else
        slider->rect = Rect{w - buttonSize - widen, 0, buttonSize + widen, h};
    slider->onPosition();
    slider->setVisible(isOpen && scrollable);
    slider->setActive(itemStore != nullptr);
    // With a store, the maximum is the same bound `scrollTo` uses but without clamping at 0.
    // Without one, it is the track length between the arrows.
    slider->max = itemStore ? marginTop + 2 * marginBottom - h + itemStore->totalHeight
                            : (h - buttonSize) - (d + buttonSize);
    slider->min = 0;
    slider->value = std::min(slider->max, std::max(0, scrollOffset));
    // A visible slider widens the right margin to at least a button width. Nothing here narrows it
    // again.
    if (slider->visible)
        marginRight = std::max(marginRight, buttonSize);
}

void IGListBox::setDropDownOpen(bool open)
{
    TraceScope scope("IGListBox::setDropDownOpen");
    // Plain lists, whose header height is 0, have nothing to open or close.
    if (dropDownHeight == 0)
        return;
    if (open) {
        // An opened list is raised above its siblings so its full rectangle draws over them. A
        // closed one shrinks to the header.
        moveTop();
        rect = fullRect;
    } else {
        rect = Rect{fullRect.x, fullRect.y, fullRect.width, dropDownHeight};
    }
    // `onPosition` re-clamps the offset while `isOpen` still holds the old state, so the layout is
    // redone after the flag changes.
    onPosition();
    isOpen = open;
    updateLayout();
}

void IGListBox::setTextMargins(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    marginLeft = left;
    marginTop = top;
    marginRight = right;
    marginBottom = bottom;
    updateLayout();
}

void IGListBox::setTextDistance(int32_t d)
{
    textDistance = d;
    // The distance becomes both the top and bottom margin; the left and right margins stay.
    setTextMargins(marginLeft, d, marginRight, d);
}

void IGListBox::setShowFrame(bool show, uint16_t color)
{
    showFrame = show;
    frameColor = color;
}

void IGListBox::setSkinImage(IGImageResourceBase* image)
{
    skinImage = image;
    updateLayout();
}

void IGListBox::setThumbImage(IGImageResourceBase* image)
{
    if (!slider)
        return;
    slider->setThumbImage(image);
    // A thumb picture replaces the drawn slot.
    slider->showSlot = false;
    updateLayout();
}

void IGListBox::setIconImage(IGImageResourceBase* image, bool horizontal)
{
    iconImage = image;
    iconStripHorizontal = horizontal;
}

void IGListBox::setIconGroup(std::vector<IGImageResourceBase*>* group, const Point<int>* offset)
{
    iconGroup = group;
    // The single strip is cleared because `drawList` prefers it over the group. A null offset
    // gives (0, 0).
    iconImage = nullptr;
    iconGroupOffset = offset ? *offset : Point<int>{0, 0};
}

void IGListBox::setIconSize(const Point<int>& size)
{
    iconSize = size;
    // The left margin defaults to the icon width only while it is still 0, leaving a column for
    // the icons.
    if (marginLeft == 0)
        marginLeft = size.x;
}

void IGListBox::setBackgroundImage(IGImageResourceBase* image, const Rect& part, const Point<int>& position)
{
    backgroundImage = image;
    backgroundRect = part;
    backgroundPos = position;
}

int32_t IGListBox::itemAt(const Point<int>& p) const
{
    if (!itemStore)
        return -1;
    // The first item's top in view coordinates. With header 20, offset 30 and top margin 4, it is
    // -6. With heights of 16, y 12 falls in the second item (10..26), which is index 1.
    int64_t y0 = int64_t(dropDownHeight) - scrollOffset + marginTop;
    if (p.x < 0 || p.x >= rect.width)
        return -1;
    // Items are walked in key order and each one's height is added, whether or not it is expanded.
    for (const auto& [index, item] : itemStore->items) {
        if (p.y >= y0 && p.y < y0 + item.itemHeight)
            return index;
        y0 += item.itemHeight;
    }
    return -1;
}

void IGListBox::reportHover()
{
    // Only when asked, and only once per change of the hovered row recorded by the last paint.
    if (notifyHover && hoveredItem != notifiedHoverItem) {
        notifiedHoverItem = hoveredItem;
        notify(14);
    }
}

void IGListBox::onHover()
{
    // Forgetting the announced row makes the next hover change announce again.
    notifiedHoverItem = -1;
    notify(11);
}

void IGListBox::onLeave()
{
    // An x of -1 means no mouse: `mouseOnRow` and the hover test in `drawList` then match no row.
    lastMouse.x = -1;
    notifiedHoverItem = -1;
    notify(12);
}

void IGListBox::onPosition()
{
    scrollBy(0);
}

bool IGListBox::onPress(const Point<int>& p, int32_t key)
{
    if (key != platform::keys::MouseLeft && key != platform::keys::MouseRight)
        return IGViewBase::onPress(p, key);
    // Left and right presses capture the mouse so that the release comes back here.
    beginMouse();
    // A press on the header opens or closes a drop-down list.
    if (p.y < dropDownHeight)
        setDropDownOpen(!isOpen);
    return true;
}

bool IGListBox::onRelease(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGListBox::onRelease");
    if (getMouseOwner() != this || (key != platform::keys::MouseLeft && key != platform::keys::MouseRight))
        return IGViewBase::onRelease(p, key);
    // Notification handlers may destroy this view. After `notifyAlive` answers false, the method
    // returns without touching members.
    ViewLifeGuard self(this);
    if (p.y < dropDownHeight) {
        setDropDownOpen(false);
        endMouse();
        return true;
    }
    // A release outside every item only ends the capture, without changing the selection.
    int32_t index = itemAt(p);
    if (index == -1) {
        endMouse();
        return true;
    }
    setSelection(index);
    if (key == platform::keys::MouseLeft) {
        // `previous` is read after `setSelection`, so it is 0 when the item changed.
        double previous = lastClickTime;
        lastClickTime = clickClock();
        bool isDouble = lastClickTime - previous < doubleClickTime;
        if (!notifyAlive(10))
            return true;
        if (isDouble) {
            // The capture ends before notification 16, because its handler may remove the list.
            endMouse();
            if (self.alive())
                notify(16);
            return true;
        }
    } else if (!notifyAlive(13)) {
        return true;
    }
    // A chosen item closes a drop-down list.
    if (dropDownHeight != 0)
        setDropDownOpen(false);
    endMouse();
    return true;
}

bool IGListBox::onDrag(const Point<int>& p)
{
    lastMouse = p;
    // While the mouse is captured, dragging over the open rows moves the selection without
    // notifying.
    if (getMouseOwner() == this && isOpen && p.y >= dropDownHeight) {
        int32_t index = itemAt(p);
        if (index != -1)
            setSelection(index);
    }
    return true;
}

bool IGListBox::onMove(const Point<int>& p)
{
    ViewLifeGuard self(this);
    // Hover notification can destroy the view, so the mouse position is stored only while it is
    // still alive.
    reportHover();
    if (self.alive())
        lastMouse = p;
    return true;
}

bool IGListBox::onWheel(const Point<int>& p, int32_t delta)
{
    // On the header, each notch moves the selection. Delta 240 selects two items up, clamped to
    // 0..count-1. An empty store gives -1. Nothing is notified.
    if (p.y < dropDownHeight) {
        if (itemStore) {
            int32_t s = selection - delta / wheelNotch;
            s = std::max(s, 0);
            selection = std::min(s, itemStore->getItemCount() - 1);
        }
    } else {
        // Below the header, the wheel scrolls: delta 120 moves up by 10 pixels and -360 moves down
        // by 30.
        scrollBy(int32_t(-(int64_t(delta) * pixelsPerNotch) / wheelNotch));
    }
    reportHover();
    return true;
}

void IGListBox::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("IGListBox::onNotify");
    switch (sender->id) {
    case upArrowId:
    case downArrowId:
        arrowStep = sender->id == upArrowId ? -arrowPixels : arrowPixels;
        // Code 1 scrolls one step at once and starts repeating it; code 3 stops the repetition.
        if (code == 1) {
            scrollBy(arrowStep);
            beginAnimate(arrowRate, 0);
        } else if (code == 3) {
            endAnimate();
        }
        break;
    case dropButtonId:
        if (code == 2)
            setDropDownOpen(!isOpen);
        break;
    case sliderId:
        // Any notification from the slider scrolls to its value, which `scrollTo` clamps again.
        scrollTo(slider ? slider->value : 0);
        break;
    default:
        break;
    }
}

void IGListBox::onAnimate(int32_t steps, int32_t)
{
    TraceScope scope("IGListBox::onAnimate");
    // Each elapsed animation step scrolls one arrow step: 3 steps of the down arrow move 30
    // pixels.
    scrollBy(int32_t(int64_t(steps) * arrowStep));
}

void IGListBox::onPaint()
{
    TraceScope scope("IGListBox::onPaint");
    drawList();
}

void IGListBox::validateSelection()
{
    // Only a selection at or past the item count is dropped; -1 is kept.
    if (itemStore && selection != -1 && selection >= itemStore->getItemCount())
        selection = -1;
}

void IGListBox::followItemCount(int32_t extraHeight)
{
    IGListItemStore* s = itemStore;
    if (!s || s->getItemCount() == knownItemCount)
        return;
    // Only a shrinking store re-clamps the offset. With totalHeight 100, extraHeight 8 and height
    // 80, the offset is capped at 28.
    if (s->getItemCount() < knownItemCount) {
        int64_t largest = std::max<int64_t>(0, int64_t(s->totalHeight) + extraHeight - rect.height);
        scrollOffset = int32_t(std::clamp<int64_t>(scrollOffset, 0, largest));
    }
    knownItemCount = s->getItemCount();
    updateLayout();
}

void IGListBox::beginRowListPaint(PaintContext& pc)
{
    environment->getPaint(this, pc, viewportClip);
    // Row lists use twice the text distance as extra height, where `drawList` uses the two
    // margins.
    followItemCount(2 * textDistance);
    validateSelection();
}

void IGListBox::narrowToRows(PaintContext& pc) const
{
    // Rows start below the header plus the text distance, end the same distance above the bottom
    // and leave a button column free at the right.
    pc.rect.y = dropDownHeight + textDistance;
    pc.rect.height -= dropDownHeight + 2 * textDistance;
    pc.rect.width = rect.width - buttonSize;
}

void IGListBox::outlineRows(const PaintContext& pc) const
{
    if (showFrame)
        drawRect(pc, {0, dropDownHeight, rect.width, rect.height - dropDownHeight}, 0xFFFF);
}

std::map<int32_t, IGListItem>::const_iterator IGListBox::firstRowInView(int64_t& y) const
{
    y = 0;
    auto it = itemStore->items.cbegin();
    // An item is skipped when its bottom is at or above the offset. With heights of 16 and offset
    // 20, the first is skipped and y stays 16 for the second.
    while (it != itemStore->items.cend() && y + it->second.itemHeight <= scrollOffset) {
        y += it->second.itemHeight;
        ++it;
    }
    return it;
}

bool IGListBox::mouseOnRow(int64_t rowTop, int32_t height) const
{
    // The button column and an x of -1, which means no mouse, never count as being on a row.
    return lastMouse.x >= 0 && rowTop <= lastMouse.y && lastMouse.x < rect.width - buttonSize &&
           lastMouse.y < rowTop + height;
}

bool IGListBox::releaseOnRow(const Point<int>& p, int32_t key, int32_t row, bool toggleAlways)
{
    if (getMouseOwner() != this || key != platform::keys::MouseLeft) {
        // A right release by the owner still ends the capture before the base handler takes it.
        if (key == platform::keys::MouseRight && getMouseOwner() == this)
            endMouse();
        return IGViewBase::onRelease(p, key);
    }
    ViewLifeGuard self(this);
    if (p.y < dropDownHeight) {
        setDropDownOpen(false);
    } else if (itemStore && row >= 0 && row < itemStore->getItemCount()) {
        int32_t before = selection;
        setSelection(row);
        if (!notifyAlive(10))
            return true;
        // Without `toggleAlways`, only a click on the row that was already selected expands or
        // collapses it.
        if (toggleAlways || selection == before)
            itemStore->toggleItem(row);
        updateLayout();
    }
    endMouse();
    return true;
}

void IGListBox::drawList()
{
    PaintContext pc;
    environment->getPaint(this, pc, viewportClip);
    int32_t w = rect.width, h = rect.height, d = dropDownHeight;
    IGListItemStore* s = itemStore;
    followItemCount(marginTop + marginBottom);
    validateSelection();
    if (backgroundImage)
        drawImage(pc, backgroundPos, backgroundImage, backgroundRect);
    // The frame is drawn in the frame colour with its top four bits set.
    uint16_t frame = uint16_t(frameColor | 0xF000);
    auto iconCell = [&](int32_t i) {
        // A horizontal strip takes column i, otherwise row i. With 16 x 16 icons, icon 3 is x 48
        // or y 48.
        return iconStripHorizontal ? Rect{iconSize.x * i, 0, iconSize.x, iconSize.y}
                                   : Rect{0, iconSize.y * i, iconSize.x, iconSize.y};
    };
    if (d != 0) {
        if (showFrame) {
            if (frameColor != 0)
                fillRect(pc, {0, 0, w, d}, frameColor);
            drawRect(pc, {0, 0, w, d}, frame);
        }
        // The header shows the selected item's text in the hover colour and its icon when that is
        // not -1.
        if (s && selection != -1) {
            const std::string& text = s->getItemText(selection);
            textout(pc, {marginLeft, 0}, text.c_str(), int32_t(text.size()), font, hoverColor);
            int32_t icon = s->getItemIcon(selection);
            if (icon != -1 && iconImage)
                drawImage(pc, {0, 0}, iconImage, iconCell(icon));
        }
    }
    // Rows recompute the hovered item on every paint. A closed list leaves it at -1.
    hoveredItem = -1;
    if (!isOpen)
        return;
    pc.rect.y = d + marginTop;
    pc.rect.height -= d + marginTop + marginBottom;
    // Rows are clipped between the margins and one pixel short of the right margin.
    pc.rect.width = w - marginRight - 1;
    if (showFrame) {
        if (frameColor != 0)
            fillRect(pc, {0, d, w, h - d}, frameColor);
        drawRect(pc, {0, d, w, h - d}, frame);
    }
    if (!s)
        return;
    auto it = s->items.begin();
    int64_t acc = 0;
    // This skips items whose bottom is at or above the offset, using the same rule as
    // `firstRowInView`.
    while (it != s->items.end() && !(scrollOffset < acc + it->second.itemHeight)) {
        acc += it->second.itemHeight;
        ++it;
    }
    // Drawing stops at the first item whose content top is below the visible bottom (`h +
    // scrollOffset - d`).
    for (; it != s->items.end() && acc < int64_t(h) + scrollOffset - d; ++it) {
        int32_t index = it->first;
        const IGListItem& item = it->second;
        // This is the row's top in view coordinates, the same formula `itemAt` uses.
        int32_t y = int32_t(d - scrollOffset + marginTop + acc);
        if (rectContains(Rect{0, y, w - marginRight - 1, item.itemHeight}, lastMouse))
            hoveredItem = index;
        const char* text = item.text.c_str();
        int32_t length = int32_t(item.text.size());
        if (item.shadowFont)
            textoutFormatted(pc, {marginLeft + item.shadowOffset.x, y + item.shadowOffset.y}, text, length,
                             item.shadowFont, uint16_t(item.shadowColor), 0, nullptr, 0);
        uint16_t color = item.color;
        // The selected row wins over hover. With bright highlight, the item's own colour is
        // brightened by 2 for the selection and by 1 for hover.
        if (index == selection)
            color = brightHighlight ? brightenColor(item.color, 2) : selectionColor;
        else if (index == hoveredItem)
            color = brightHighlight ? brightenColor(item.color, 1) : hoverColor;
        const BitMapFont* itemFont = item.itemFont ? item.itemFont : font;
        textoutFormatted(pc, {marginLeft, y}, text, length, itemFont, color, 0, nullptr, 0);
        // The selected row is drawn a second time one pixel to the right.
        if (index == selection)
            textoutFormatted(pc, {marginLeft + 1, y}, text, length, itemFont, color, 0, nullptr, 0);
        if (item.icon != -1) {
            // A single icon strip takes precedence. Otherwise, the group entry with that index is
            // drawn at its full size, if one exists and is not null.
            if (iconImage) {
                drawImageClipped(pc, {0, y}, iconImage, iconCell(item.icon));
            } else if (iconGroup && size_t(item.icon) < iconGroup->size() && (*iconGroup)[size_t(item.icon)]) {
                IGImageResourceBase* picture = (*iconGroup)[size_t(item.icon)];
                // Its pixels may have changed since the last frame: upload them anew.
                if (InGamePainterEnvironment* device = environment->getPaintDevice())
                    picture->invalidate(device);
                SurfaceDesc desc;
                picture->getInfo(desc);
                drawImageClipped(pc, {iconGroupOffset.x, y + iconGroupOffset.y}, picture,
                                 Rect{0, 0, desc.width, desc.height});
            }
        }
        acc += item.itemHeight;
    }
}
