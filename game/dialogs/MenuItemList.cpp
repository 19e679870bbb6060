/*
 * Builds and drives the drop-down list of one menu, with one push button per row. addMenuItem
 * stacks buttons under the list's own band and widens every row through resize. setOpen grows or
 * shrinks the list and its parent and shows or hides the rows. Pointer moves, leaves and
 * notifications with code 4 go through doHighlight, which sets each row's flag and caption colour
 * for onPaint. addSubItem hangs a second list, made on first use, off an existing row.
 */
#include "game/dialogs/MenuItemList.h"

#include "functional/framework/Game.h"
#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMenuBar.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/PaintFunctions.h"
#include "game/ui/SkinColours.h"

namespace {

// Fill behind the row under the pointer in onPaint; other rows take the panel background.
constexpr uint16_t highlightedRowColour = 0xF444;
// Caption colours: dim for rows not under the pointer and for every row while closed, bright for
// the row doHighlight finds under it.
constexpr uint32_t dimCaptionColour = 0xF888;
constexpr uint32_t brightCaptionColour = 0xFFFF;

// The rectangle the menu bar was built with; a parent of another kind keeps its own.
Rect normalRectOf(IGViewBase* owner)
{
    auto* bar = dynamic_cast<EditorMenuBar*>(owner);
    return bar ? bar->normalRect : owner->rect;
}

} // namespace

// Starts with an empty rectangle and no caption; resize grows it as items arrive.
MenuItemList::MenuItemList(int32_t id, IGViewBase* parent) : IGCaptionView(id, parent, Rect{0, 0, 0, 0}, "") {}

MenuItemList::~MenuItemList()
{
    // Only the MenuItem records are deleted here; each button was created as a child view of this
    // list.
    for (MenuItem* item : items)
        delete item;
}

MenuItemList::MenuItem* MenuItemList::itemWithId(int32_t id) const
{
    // Linear search by button id: the first match wins when ids repeat, null when none matches.
    for (MenuItem* item : items)
        if (item && item->button->id == id)
            return item;
    return nullptr;
}

int32_t MenuItemList::addMenuItem(int32_t id, std::string caption, Point<int> iconSize, IGImageResourceBase* icon)
{
    TraceScope scope("MenuItemList::addMenuItem");
    // Row n (0 the first) sits at y = rowPitch*(n+1), below the list's own band: with two items
    // already, the new row starts at y 60. It takes the list's current width and height.
    Rect row{0, rowPitch * (int32_t(items.size()) + 1), rect.width, rect.height};
    // With an icon the button moves right by the icon width, leaving the strip onPaint fills. The
    // width is cut by iconSize.x either way, so a 120-wide list with a 16-wide icon gives a button
    // from x 16 to 120.
    if (icon)
        row.x += iconSize.x;
    row.width -= iconSize.x;
    auto* item = new MenuItem;
    auto* button = new (TRACKED("MenuItemList::addMenuItem IGCoolButton")) IGCoolButton(id, this, row, caption);
    button->font = barFont;
    item->button = button;
    if (icon) {
        item->icon = icon;
        item->iconSize = iconSize;
        item->showIcon = true;
    }
    items.push_back(item);
    // Widens every row if this caption needs more room than the list has.
    resize(caption);
    // A row added while closed stays hidden and dim until setOpen shows it.
    button->setVisible(open);
    if (!open) {
        item->highlighted = false;
        button->captionColor = dimCaptionColour;
    }
    return id;
}

void MenuItemList::resize(const std::string& caption)
{
    TraceScope scope("MenuItemList::resize");
    Point<int> size{0, 0};
    measureText(caption.c_str(), int32_t(caption.size()), font, size);
    // Text size plus a margin, never lower than one row pitch: a caption 12 pixels high still
    // gives h = 20.
    int32_t w = size.x + 10;
    int32_t h = std::max(size.y + 5, rowPitch);
    // Rows only ever grow; a caption narrower than the list leaves every size as it is.
    if (w > rect.width) {
        for (MenuItem* item : items) {
            int32_t rowWidth = w;
            int32_t rowHeight = h;
            if (item->icon) {
                if (rowWidth < item->iconSize.x)
                    rowWidth += item->iconSize.x;
                if (rowHeight < item->iconSize.y)
                    rowHeight += item->iconSize.y;
            }
            Rect& r = item->button->rect;
            r = Rect{r.x, r.y, rowWidth, rowHeight};
            item->button->onPosition();
        }
        // The list itself is 100 pixels wider than its rows and one row high; setOpen sets the
        // height again at the next open or close.
        rect = Rect{0, 0, w + 100, h};
        onPosition();
    }
    // The first row takes the second row's width, so the two stay aligned.
    if (items.size() >= 2) {
        items[0]->button->rect.width = items[1]->button->rect.width;
        items[0]->button->onPosition();
    }
}

void MenuItemList::setOpen(bool openNow)
{
    TraceScope scope("MenuItemList::setOpen");
    Rect absolute;
    // Read before any rectangle changes, so the list keeps its place on screen in both states.
    getAbsolutePosition(absolute);
    open = openNow;
    // The flag is stored even for an empty list, but no view moves.
    if (items.empty()) {
        logPrintf("...%d is an empty list\n", id);
        return;
    }
    if (open) {
        if (parent) {
            // The parent grows to editorScreenRect here, and normalRectOf gives it back on close.
            parent->rect = editorScreenRect;
            parent->onPosition();
        }
        // One band plus one row per item: three items give 80 pixels.
        rect = Rect{absolute.x, absolute.y, absolute.width, rowPitch * (int32_t(items.size()) + 1)};
        onPosition();
        for (MenuItem* item : items) {
            item->button->setVisible(true);
            if (parent)
                parent->moveTop();
            item->button->moveTop();
        }
    } else {
        if (parent) {
            parent->rect = normalRectOf(parent);
            parent->onPosition();
        }
        // Closed, only a band one row pitch high remains.
        rect = Rect{absolute.x, absolute.y, absolute.width, rowPitch};
        onPosition();
        for (MenuItem* item : items) {
            item->button->setVisible(false);
            item->highlighted = false;
            item->button->captionColor = dimCaptionColour;
        }
    }
}

void MenuItemList::onPaint()
{
    TraceScope scope("MenuItemList::onPaint");
    if (!open)
        return;
    PaintContext pc;
    environment->getPaint(this, pc, viewportClip);
    for (MenuItem* item : items) {
        uint16_t colour = item->highlighted ? highlightedRowColour : PanelBackground;
        const Rect& r = item->button->rect;
        if (item->icon) {
            // The icon strip lies left of the button and takes the row's fill colour.
            fillRect(pc, Rect{r.x - item->iconSize.x, r.y, item->iconSize.x, r.height}, colour);
            if (item->showIcon)
                drawImage(pc, Point<int>{r.x - item->iconSize.x, r.y}, item->icon,
                          Rect{0, 0, item->iconSize.x, item->iconSize.y});
        }
        fillRect(pc, r, colour);
        drawRect(pc, r, colour);
    }
}

void MenuItemList::doHighlight()
{
    TraceScope scope("MenuItemList::doHighlight");
    // Without a game the pointer stays at the origin, so only a row covering 0,0 lights up.
    GamePoint mouse{0, 0};
    if (theGame)
        theGame->getMousePosition(mouse);
    for (MenuItem* item : items) {
        Rect a;
        item->button->getAbsolutePosition(a);
        item->highlighted = rectContains(a, Point<int>{mouse.x, mouse.y});
        item->button->captionColor = item->highlighted ? brightCaptionColour : dimCaptionColour;
    }
}

void MenuItemList::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("MenuItemList::onNotify");
    // Code 4 refreshes the highlight; every code, 4 included, then reaches the parent.
    if (code == 4)
        doHighlight();
    if (parent)
        parent->onNotify(sender, code);
}

void MenuItemList::onLeave()
{
    doHighlight();
}

bool MenuItemList::onMove(const Point<int>&)
{
    doHighlight();
    return true;
}

void MenuItemList::setItemState(int32_t id, bool active)
{
    if (MenuItem* item = itemWithId(id))
        item->button->setActive(active);
}

void MenuItemList::setItemIconState(int32_t id, bool show)
{
    if (MenuItem* item = itemWithId(id))
        item->showIcon = show;
}

void MenuItemList::setItemsCaption(int32_t id, const std::string& caption)
{
    if (MenuItem* item = itemWithId(id))
        item->button->caption = caption;
}

int32_t MenuItemList::addSubItem(int32_t id, int32_t parentItemId, std::string caption, Point<int> iconSize,
                                 IGImageResourceBase* icon)
{
    TraceScope scope("MenuItemList::addSubItem");
    // A missing parent row creates nothing, yet the id is still returned.
    MenuItem* item = itemWithId(parentItemId);
    if (!item)
        return id;
    if (!item->subList)
        item->subList = new (TRACKED("MenuItemList::addSubItem MenuItemList")) MenuItemList(subListId, parent);
    item->subList->addMenuItem(id, caption, iconSize, icon);
    // Hidden after every add, whatever state this list is in.
    item->subList->setVisible(false);
    return id;
}
