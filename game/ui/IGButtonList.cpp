/*
 * Builds a scrolled list of IGCoolButtons in groups. Each entry's id is firstId + n of its group;
 * its optional progress bar sits at id + 10000 and its label at id + 15000. clear() and scrollBy()
 * use these offsets to find the children by id. The slider (id 5) and arrows (ids 1 and 2) are
 * made once, and layoutScroller() places them again after every change of size, skin or range.
 * scrollOffset stays between -scrollRange and 0.
 */
#include "game/ui/IGButtonList.h"

#include "functional/framework/Trace.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGImageButton.h"
#include "game/ui/IGProgressBar.h"
#include "game/ui/IGSlider.h"
#include "game/ui/IGStaticText.h"

#include <algorithm>

namespace {

// Fixed id distances from an entry's button to its progress bar and its label.
constexpr int32_t progressIdOffset = 10000;
constexpr int32_t labelIdOffset = 15000;

} // namespace

IGButtonList::IGButtonList(int32_t id, IGViewBase* parent, const Rect& rect) : IGCaptionView(id, parent, rect, "")
{
    // The slider's rectangle is only provisional; layoutScroller() sets the real one.
    slider = new (TRACKED("IGButtonList::IGButtonList IGSlider")) IGSlider(5, this, {10, 10, 15, 80}, true, "");
    upArrow = new (TRACKED("IGButtonList::IGButtonList IGImageButton")) IGImageButton(1, this, {0, 0, 0, 0});
    downArrow = new (TRACKED("IGButtonList::IGButtonList IGImageButton")) IGImageButton(2, this, {0, 0, 0, 0});
    layoutScroller();
}

IGButtonList::~IGButtonList() = default;

void IGButtonList::layoutScroller()
{
    const int32_t W = rect.width, H = rect.height;
    // The arrows appear only with a skin image and something to scroll.
    const bool arrowsShown = skinImage && scrollRange != 0;
    upArrow->rect = Rect{W - arrowSize.x, 0, arrowSize.x, arrowSize.y};
    upArrow->onPosition();
    upArrow->setCell(0, 0);
    upArrow->setCell(1, 0);
    upArrow->setImage(skinImage);
    upArrow->visible = arrowsShown;
    downArrow->rect = Rect{W - arrowSize.x, H - arrowSize.y, arrowSize.x, arrowSize.y};
    downArrow->onPosition();
    downArrow->setCell(0, 1);
    downArrow->setCell(1, 1);
    downArrow->setImage(skinImage);
    downArrow->visible = arrowsShown;
    const Rect& up = upArrow->rect;
    // When the thumb is wider than the arrows, the slider grows leftwards by the difference. For
    // example, a thumb of 20 with arrows of 16 gives m = 4, a slider x of W - 20 and a width of
    // 20.
    const int32_t m = std::max(0, slider->thumbLength - up.width);
    // With a skin the slider fills the gap between the arrows; without one it spans the whole
    // height.
    if (skinImage)
        slider->rect = Rect{up.x - m, up.height, up.width + m, downArrow->rect.y - up.height};
    else
        slider->rect = Rect{up.x - m, 0, up.width + m, H};
    slider->onPosition();
    slider->visible = scrollRange != 0;
    slider->active = true;
    slider->min = 0;
    slider->max = scrollRange;
    // Keeps the slider's value inside the new range.
    slider->value = std::clamp(slider->value, 0, scrollRange);
}

void IGButtonList::syncSlider()
{
    // The slider shows the offset negated: offset -30 shows as 30. max() keeps the clamp bounds
    // ordered even if max < min.
    slider->value = std::clamp(-scrollOffset, slider->min, std::max(slider->min, slider->max));
}

void IGButtonList::setThumbImage(IGImageResourceBase* image)
{
    slider->setThumbImage(image);
    slider->showSlot = false;
    layoutScroller();
}

void IGButtonList::setSkinImage(IGImageResourceBase* image)
{
    skinImage = image;
    layoutScroller();
}

void IGButtonList::setFont(BitMapFont* newFont)
{
    labelFont = newFont;
    labelsOn = true;
}

void IGButtonList::setLabelPos(const Point<int>& pos)
{
    labelPos = pos;
    labelsOn = true;
}

void IGButtonList::setLabelSize(const Point<int>& size)
{
    labelSize = size;
    labelsOn = true;
}

int32_t IGButtonList::addGroup(const std::string& name)
{
    if (int32_t(groups.size()) >= maxGroups)
        return -1;
    const int32_t index = int32_t(groups.size());
    // Group ids start at index * 1000 + 100, so group 0 uses 100 to 1099 and group 1 starts at
    // 1100. Ids from 100 up are also how onNotify tells entries from the slider and the arrows.
    groups.push_back(Group{firstEntryPos.x, firstEntryPos.y, index * 1000 + 100, 0, name});
    layoutScroller();
    return index;
}

int32_t IGButtonList::addEntry(int32_t group, const std::string& hint, IGImageResourceBase* standard,
                               IGImageResourceBase* marked, IGImageResourceBase* disabled,
                               IGImageResourceBase* checked)
{
    TraceScope scope("IGButtonList::addEntry");
    if (group < 0 || group >= int32_t(groups.size()) || groups[size_t(group)].count >= maxEntriesPerGroup)
        return -1;
    Group& g = groups[size_t(group)];
    Rect cell{g.x, g.y, buttonSize.x, buttonSize.y};
    // A new entry goes right of the group's last button and wraps when it passes g.x +
    // entrySize.x. With 28-wide buttons and an entry width of 100, cells sit at x 0, 28, 56 and
    // 84; then 112 > 100 wraps to x 0, one row down.
    if (g.count > 0) {
        if (IGViewBase* last = childFromID(g.firstId + g.count - 1)) {
            cell = last->rect;
            cell.x += buttonSize.x;
            if (cell.x > g.x + entrySize.x) {
                cell.x = 0;
                cell.y += buttonSize.y;
            }
        }
    }
    // The entry at designSpotIndex, counted over all groups, is placed at designSpotPos instead.
    if (int32_t(entryIds.size()) == designSpotIndex) {
        cell.x = designSpotPos.x;
        cell.y = designSpotPos.y;
    }
    const int32_t entryId = g.firstId + g.count;
    // A non-null checked picture selects the other IGCoolButton constructor.
    IGCoolButton* button =
        checked ? new (TRACKED("IGButtonList::addEntry IGCoolButton")) IGCoolButton(entryId, this, cell, false, "")
                : new (TRACKED("IGButtonList::addEntry IGCoolButton")) IGCoolButton(entryId, this, cell, "");
    button->viewportClip = true;
    button->setHint(hint);
    button->standardPicture = standard;
    button->overlayPicture = marked;
    button->disabledPicture = disabled;
    button->onOverlayPicture = checked;
    button->standardPictureOffset = button->overlayPictureOffset = Point<int>{0, 0};
    button->disabledPictureOffset = button->onOverlayPictureOffset = Point<int>{0, 0};
    button->font = labelFont;
    button->showFrame = showFrame;
    if (progressBarsOn) {
        auto* bar = new (TRACKED("IGButtonList::addEntry IGVProgressbar")) IGVProgressbar(
            entryId + progressIdOffset, this,
            {cell.x + progressPos.x, cell.y + progressPos.y, progressSize.x, progressSize.y}, "");
        bar->viewportClip = true;
    }
    if (labelsOn) {
        auto* label = new (TRACKED("IGButtonList::addEntry IGStaticText")) IGStaticText(
            entryId + labelIdOffset, this, {cell.x + labelPos.x, cell.y + labelPos.y, labelSize.x, labelSize.y},
            "");
        label->horizontalAlignment = labelAlignment;
        label->font = labelFont;
        label->viewportClip = true;
    }
    ++g.count;
    entryIds.push_back(entryId);
    // Subtracting scrollOffset (≤ 0) gives the bottom in unscrolled coordinates; scrollRange only
    // grows here. For example, y 90 + height 28 at offset -20 gives 138, and a height of 100 makes
    // the range 38.
    const int32_t contentBottom = cell.y + cell.height - scrollOffset;
    if (contentBottom - rect.height > scrollRange)
        scrollRange = contentBottom - rect.height;
    layoutScroller();
    // Returns the position in entryIds, not the id; getEntryId() maps back.
    return int32_t(entryIds.size()) - 1;
}

void IGButtonList::clear()
{
    // Deletes each entry's button, bar and label; childFromID gives null for absent ones, and
    // deleting null does nothing.
    for (int32_t entryId : entryIds)
        for (int32_t childId : {entryId, entryId + progressIdOffset, entryId + labelIdOffset})
            delete childFromID(childId);
    groups.clear();
    entryIds.clear();
    scrollOffset = 0;
    scrollRange = 0;
    hoveredEntry = -1;
    layoutScroller();
}

void IGButtonList::setEntryDisabled(int32_t index, bool disabled)
{
    if (index < 0 || index >= int32_t(entryIds.size()))
        return;
    if (IGViewBase* button = childFromID(entryIds[size_t(index)]))
        button->active = !disabled;
}

int32_t IGButtonList::indexOfEntry(int32_t entryId) const
{
    auto it = std::find(entryIds.begin(), entryIds.end(), entryId);
    return it == entryIds.end() ? -1 : int32_t(it - entryIds.begin());
}

void IGButtonList::scrollBy(int32_t delta)
{
    // Clamps the target to [-scrollRange, 0] and moves the children only by the amount actually
    // applied.
    int32_t next = scrollOffset + delta;
    if (next < -scrollRange)
        next = -scrollRange;
    if (next > 0)
        next = 0;
    delta = next - scrollOffset;
    scrollOffset = next;
    if (delta == 0)
        return;
    for (Group& g : groups)
        g.y += delta;
    for (int32_t entryId : entryIds)
        for (int32_t childId : {entryId, entryId + progressIdOffset, entryId + labelIdOffset})
            if (IGViewBase* view = childFromID(childId)) {
                view->rect.y += delta;
                view->onPosition();
            }
}

void IGButtonList::scrollTo(int32_t offset)
{
    scrollBy(offset - scrollOffset);
    syncSlider();
}

bool IGButtonList::onWheel(const Point<int>&, int32_t delta)
{
    // One wheel notch of 120 moves the content 10 pixels.
    scrollBy(delta * 10 / 120);
    syncSlider();
    return true;
}

void IGButtonList::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("IGButtonList::onNotify");
    if (!sender)
        return;
    const int32_t senderId = sender->id;
    // An arrow press (code 1) scrolls 10 pixels, up by +10 and down by -10; the slider is resynced
    // for every arrow code.
    if (senderId == 1 || senderId == 2) {
        if (code == 1)
            scrollBy(senderId == 1 ? 10 : -10);
        syncSlider();
    } else if (senderId == 5) {
        // The upper 16 bits of the slider's code are taken as the new position, negated into an
        // offset.
        scrollBy(-(code >> 16) - scrollOffset);
        syncSlider();
    } else if (senderId >= 100) {
        // Entry clicks are passed on as 10, entering as 11 (after recording the hovered index) and
        // leaving as 12.
        if (code == 2) {
            notify(10);
        } else if (code == 4) {
            hoveredEntry = indexOfEntry(senderId);
            notify(11);
        } else if (code == 5) {
            hoveredEntry = -1;
            notify(12);
        }
    }
}
