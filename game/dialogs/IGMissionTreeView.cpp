/*
 * Keeps a flat list of buttons laid out as a two-level tree by position alone: a row's y is its
 * line, and its x column marks it as a single row, a parent, or a child on the same line as its
 * parent. Lookups walk rows by id, caption or y, and the next line is found by stepping y by
 * rowPitch. Adding puts the new row one line past the last, or beside a parent, and selects it.
 * Removing a parent or single row relays all lines from y 0 through resort. A vertical slider
 * turns active once the rows span SCROLL_THRESHOLD pixels.
 */
#include "game/dialogs/IGMissionTreeView.h"

#include "functional/framework/Game.h"
#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "game/session/GameSession.h"
#include "game/state/InGameState.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGSlider.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/ImageCache.h"
#include "game/ui/PaintFunctions.h"

#include <algorithm>
#include <utility>

namespace {

// Rows at this y or below never count as the top line.
constexpr int32_t FIRST_ITEM_LIMIT = 10000;
// The total row height, in pixels, from which the scroll bar is switched on.
constexpr int32_t SCROLL_THRESHOLD = 300;

} // namespace

IGMissionTreeView::IGMissionTreeView(int32_t id, IGViewBase* parent, const Rect& rect)
    : IGCaptionView(id, parent, rect, "")
{
    // gameState and editorState both take the current state; session and database stay null when
    // that state is not an InGameState.
    gameState = theGame ? theGame->getCurrentState() : nullptr;
    editorState = gameState;
    if (auto* inGame = dynamic_cast<InGameState*>(gameState))
        session = inGame->getSession();
    database = session ? session->database : nullptr;
    scrollBar = new (TRACKED("IGMissionTreeView::IGMissionTreeView IGSlider"))
        IGSlider(SCROLL_BAR_ID, this, Rect{360, 0, 15, 400}, true, "");
    scrollBar->min = 0;
    // The range is half the view height and the value is clamped into it; the bar starts inactive
    // until updateScrollBar finds enough rows.
    scrollBar->max = viewHeight / 2;
    scrollBar->value = std::clamp(scrollBar->value, scrollBar->min, scrollBar->max);
    scrollBar->setThumbImage(loadImage("MM_thumb_vert.tga"));
    scrollBar->showArrows = true;
    scrollBar->slotImage = loadImage("MM_SlotTile.tga");
    scrollBar->setActive(false);
    scrollBar->pageStep = 45;
}

IGMissionTreeView::~IGMissionTreeView()
{
    TraceScope scope("IGMissionTreeView::~IGMissionTreeView");
    clearAll();
    delete scrollBar;
    scrollBar = nullptr;
}

void IGMissionTreeView::onNotify(IGViewBase*, int32_t) {}

void IGMissionTreeView::onPaint()
{
    TraceScope scope("IGMissionTreeView::onPaint");
    PaintContext pc;
    // Nothing is painted when the environment gives no paint context for the clip.
    if (!environment || !environment->getPaint(this, pc, viewportClip))
        return;
    fillRect(pc, Rect{0, 0, rect.width, rect.height}, 0xF444);
}

void IGMissionTreeView::setSelectedItem(int32_t id)
{
    TraceScope scope("IGMissionTreeView::setSelectedItem");
    // Every row is unchecked; the one with a matching id is checked only if it toggles, and
    // selectedID follows it. An unknown id leaves all rows unchecked and selectedID unchanged.
    for (IGCoolButton* row : rows) {
        row->checked = false;
        if (row->id == id) {
            row->checked = row->toggle;
            selectedID = id;
        }
    }
}

IGCoolButton* IGMissionTreeView::getButton(int32_t id) const
{
    for (IGCoolButton* row : rows)
        if (row->id == id)
            return row;
    return nullptr;
}

// The first row with exactly this caption, or -1; with duplicate captions the earliest row in rows
// wins.
int32_t IGMissionTreeView::getItemsID(std::string caption) const
{
    for (IGCoolButton* row : rows)
        if (row->caption == caption)
            return row->id;
    return -1;
}

bool IGMissionTreeView::itemExists(std::string caption) const { return getItemsID(std::move(caption)) != -1; }

std::string IGMissionTreeView::getItemsCaption(int32_t id) const
{
    const IGCoolButton* row = getButton(id);
    return row ? row->caption : std::string();
}

// Only an exact y match counts; when a parent and its child share a line, the one earlier in rows
// is returned.
IGCoolButton* IGMissionTreeView::rowAtLine(int32_t y) const
{
    for (IGCoolButton* row : rows)
        if (row->rect.y == y)
            return row;
    return nullptr;
}

// The row with the smallest y below FIRST_ITEM_LIMIT; on equal y the earlier row in rows wins.
// Returns NO_FIRST_ITEM when no row qualifies.
int32_t IGMissionTreeView::getFirstItem() const
{
    int32_t bestY = FIRST_ITEM_LIMIT;
    int32_t result = NO_FIRST_ITEM;
    for (IGCoolButton* row : rows)
        if (row->rect.y < bestY) {
            bestY = row->rect.y;
            result = row->id;
        }
    return result;
}

// Looks one line down and then two, so a single empty line between rows is stepped over; a larger
// gap ends the walk with -1. An input of -1 gives -1.
int32_t IGMissionTreeView::getNextRowItem(int32_t id) const
{
    const IGCoolButton* row = id == -1 ? nullptr : getButton(id);
    if (!row)
        return -1;
    if (const IGCoolButton* next = rowAtLine(row->rect.y + rowPitch))
        return next->id;
    if (const IGCoolButton* next = rowAtLine(row->rect.y + 2 * rowPitch))
        return next->id;
    return -1;
}

// Looks exactly one line up, with no step over a gap.
int32_t IGMissionTreeView::getPrevItem(int32_t id) const
{
    const IGCoolButton* row = id == -1 ? nullptr : getButton(id);
    if (!row)
        return -1;
    const IGCoolButton* prev = rowAtLine(row->rect.y - rowPitch);
    return prev ? prev->id : -1;
}

// Counts the lines reached after the first and multiplies by rowHeight; for example, lines at 0,
// rowPitch and 2*rowPitch give 2 * rowHeight.
int32_t IGMissionTreeView::getTotalHeightPixels() const
{
    int32_t lines = 0;
    for (int32_t id = getNextRowItem(getFirstItem()); id != -1; id = getNextRowItem(id))
        ++lines;
    return lines * rowHeight;
}

bool IGMissionTreeView::isItemChild(int32_t id) const
{
    const IGCoolButton* row = getButton(id);
    // Childness is the x column alone: any row in childColumnX counts as a child.
    return row && row->rect.x == childColumnX;
}

bool IGMissionTreeView::isItemChildOf(int32_t childId, int32_t parentId) const
{
    const IGCoolButton* child = getButton(childId);
    const IGCoolButton* parent = getButton(parentId);
    // Child and parent must share a line, with the parent in parentColumnX and the child in
    // childColumnX.
    return child && parent && child->rect.y == parent->rect.y && parent->rect.x == parentColumnX
        && child->rect.x == childColumnX;
}

int32_t IGMissionTreeView::countLines() const
{
    // The first line counts once whenever any item exists; each later line counts when the row
    // found for it is not a child.
    int32_t lines = itemCount != 0 ? 1 : 0;
    for (int32_t id = getNextRowItem(getFirstItem()); id != -1; id = getNextRowItem(id))
        if (!isItemChild(id))
            ++lines;
    return lines;
}

void IGMissionTreeView::updateScrollBar()
{
    if (scrollBar)
        scrollBar->setActive(getTotalHeightPixels() >= SCROLL_THRESHOLD);
}

void IGMissionTreeView::uncheckAll()
{
    for (IGCoolButton* row : rows)
        row->checked = false;
}

void IGMissionTreeView::moveRow(IGCoolButton* row, const Rect& rect)
{
    row->rect = rect;
    row->onPosition();
}

// Shared by both add methods. The new row takes IDcount as its id, is counted and becomes
// selectedID, and IDcount then advances; because nothing here lowers it, ids are not reused.
int32_t IGMissionTreeView::makeRow(const Rect& rect, const std::string& caption, const char* owner)
{
    auto* row = new (TRACKED(owner)) IGCoolButton(IDcount, this, rect, false, caption);
    rows.push_back(row);
    row->standardPicture = loadImage("eigtab_unchecked.tga");
    row->standardPictureOffset = Point<int>{0, 0};
    row->onOverlayPicture = loadImage("eigtab_checked.tga");
    row->onOverlayPictureOffset = Point<int>{0, 0};
    row->font = loadFont("albertus");
    row->checked = row->toggle;
    // The view's own switch: the button's would take the mark off again.
    row->IGViewBase::setActive(true);
    row->setVisible(true);
    ++itemCount;
    updateScrollBar();
    selectedID = IDcount;
    return IDcount++;
}

int32_t IGMissionTreeView::addItemBack(std::string caption)
{
    TraceScope scope("IGMissionTreeView::addItemBack");
    logPrintf("IDcount: %d\n", IDcount);
    uncheckAll();
    // The new row goes one line past the last, counted from the first row's y; for example, rows
    // at 0 and rowPitch give 2 lines, so the new y is 2*rowPitch.
    const int32_t lines = countLines();
    const IGCoolButton* first = getButton(getFirstItem());
    const int32_t top = first ? first->rect.y : 0;
    return makeRow(Rect{singleColumnX, top + lines * rowPitch, rowWidth, rowHeight}, caption,
                   "IGMissionTreeView::addItemBack IGCoolButton");
}

// The child takes the parent's line in childColumnX with the parent's caption plus ".1", and the
// parent moves to parentColumnX. No line is added, so nothing below moves; an unknown parent gives
// -1.
int32_t IGMissionTreeView::addItemAsChildOf(int32_t parentId)
{
    TraceScope scope("IGMissionTreeView::addItemAsChildOf");
    IGCoolButton* parent = getButton(parentId);
    if (!parent)
        return -1;
    logPrintf("IDcount: %d\n", IDcount);
    uncheckAll();
    const Rect p = parent->rect;
    const std::string caption = parent->caption + ".1";
    moveRow(parent, Rect{parentColumnX, p.y, p.width, p.height});
    return makeRow(Rect{childColumnX, p.y, p.width, p.height}, caption,
                   "IGMissionTreeView::addItemAsChildOf IGCoolButton");
}

void IGMissionTreeView::setItemsCaption(int32_t id, std::string caption)
{
    TraceScope scope("IGMissionTreeView::setItemsCaption");
    if (IGCoolButton* row = getButton(id))
        row->caption = std::move(caption);
}

void IGMissionTreeView::setItemsTTT(int32_t id, std::string text)
{
    TraceScope scope("IGMissionTreeView::setItemsTTT");
    if (IGCoolButton* row = getButton(id))
        row->setHint(text);
}

// Lays the lines out again from y 0, one rowPitch apart, by following getNextRowItem from the
// first item, so a gap left by a removed line closes. A parent and its children move to the same
// new y.
void IGMissionTreeView::resort()
{
    TraceScope scope("IGMissionTreeView::resort");
    const int32_t lines = countLines();
    int32_t y = 0;
    int32_t current = getFirstItem();
    for (int32_t line = 0; line < lines; ++line) {
        IGCoolButton* row = getButton(current);
        if (row && !isItemChild(current)) {
            bool hasChild = false;
            for (IGCoolButton* r : rows)
                if (isItemChildOf(r->id, row->id)) {
                    hasChild = true;
                    moveRow(row, Rect{parentColumnX, y, rowWidth, rowHeight});
                    moveRow(r, Rect{childColumnX, y, rowWidth, rowHeight});
                }
            if (!hasChild)
                moveRow(row, Rect{singleColumnX, y, rowWidth, rowHeight});
        } else if (row) {
            moveRow(row, Rect{childColumnX, y, rowWidth, rowHeight});
        }
        y += rowPitch;
        current = getNextRowItem(current);
    }
}

void IGMissionTreeView::removeItem(int32_t id)
{
    TraceScope scope("IGMissionTreeView::removeItem");
    IGCoolButton* row = getButton(id);
    if (!row)
        return;
    // A removed parent's child stays on its line but moves to the single column; removing a child
    // sends its parent back to the single column.
    const bool child = isItemChild(id);
    if (!child) {
        for (IGCoolButton* r : rows)
            if (isItemChildOf(r->id, id))
                moveRow(r, Rect{singleColumnX, r->rect.y, r->rect.width, r->rect.height});
    } else {
        // Its own parent: the row in the left column of its line.
        for (IGCoolButton* r : rows)
            if (isItemChildOf(id, r->id)) {
                moveRow(r, Rect{singleColumnX, r->rect.y, r->rect.width, r->rect.height});
                break;
            }
    }
    // The row came from getButton, so find locates it in rows.
    rows.erase(std::find(rows.begin(), rows.end(), row));
    delete row;
    --itemCount;
    // Only removing a parent or single row frees a line, so only then are the lines closed up and
    // the selection cleared.
    if (!child) {
        resort();
        selectedID = -1;
    }
    updateScrollBar();
}

void IGMissionTreeView::clearAll()
{
    TraceScope scope("IGMissionTreeView::clearAll");
    // Deletes each button here; IDcount is not reset, so ids keep counting after a clear.
    for (IGCoolButton* row : rows)
        delete row;
    rows.clear();
    itemCount = 0;
    updateScrollBar();
}
