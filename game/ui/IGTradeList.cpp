/*
 * Draws a tree-shaped list box. A header line shows the selected item's icon and text. Rows below
 * are indented by level, with an expander cell on each top-level row and the item's own icon after
 * it. Closed deeper rows are skipped, and the row under the mouse is remembered for the release
 * handler. Every cell comes from one icon strip, addressed as index times the icon width.
 */
#include "game/ui/IGTradeList.h"

#include "functional/framework/Trace.h"
#include "game/ui/IGListItemStore.h"
#include "game/ui/PaintFunctions.h"

namespace {

constexpr uint16_t rowColor = 0xFCCC;
constexpr uint16_t headerFrameColor = 0xFFFF;
// Expander cells at the head of the icon strip.
constexpr int32_t leafCell = 0;
constexpr int32_t closedCell = 1;
// The open and closed cells each have a hover variant in the next cell, so cells 2 and 4 are used
// too.
constexpr int32_t openCell = 3;
// Text of a row without an icon moves left into the unused icon column.
constexpr int32_t noIconShift = 15;
// Row text sits 5 pixels below the row top.
constexpr int32_t textDrop = 5;

} // namespace

IGTradeList::IGTradeList(int32_t id, IGViewBase* parent, const Rect& rect, int32_t dropDownHeight, bool withSlider)
    : IGListBox(id, parent, rect, dropDownHeight, withSlider)
{
}

IGTradeList::~IGTradeList() = default;

void IGTradeList::onPaint()
{
    TraceScope scope("IGTradeList::onPaint");
    PaintContext pc;
    beginRowListPaint(pc);
    const int32_t w = rect.width, h = rect.height, hd = dropDownHeight;
    const IGListItemStore* s = itemStore;
    // Cell k of the icon strip, one icon wide, in the strip's top row.
    auto cell = [&](int32_t k) { return Rect{iconSize.x * k, 0, iconSize.x, iconSize.y}; };
    if (backgroundImage)
        drawImage(pc, {0, 0}, backgroundImage, backgroundRect);
    // The header is drawn only when there is a header height. It comes before the open check, so
    // it shows while the list is closed.
    if (hd > 0) {
        if (s && selection != -1) {
            // Copied at once, because the getter returns a buffer that later calls overwrite.
            const std::string text = s->getItemText(selection);
            textout(pc, {2 * iconSize.x, 0}, text.c_str(), int32_t(text.size()), font, 0xFFFF);
            int32_t icon = s->getItemIcon(selection);
            if (icon != -1 && iconImage)
                drawImage(pc, {0, 0}, iconImage, cell(icon));
        }
        if (showFrame)
            drawRect(pc, {0, 0, w, hd}, headerFrameColor);
    }
    if (!isOpen)
        return;
    narrowToRows(pc);
    if (s) {
        int64_t y;
        for (auto it = firstRowInView(y); it != s->items.end() && y < int64_t(scrollOffset) + h - hd; ++it) {
            const int32_t i = it->first;
            const IGListItem& item = it->second;
            const int64_t indent = int64_t(item.level) * indentPerLevel;
            // A closed deeper row takes no room, so it cannot be under the mouse either.
            if (!item.expanded && indent != 0)
                continue;
            const int32_t rowTop = int32_t(y - scrollOffset + hd + textDistance);
            uint16_t color = rowColor;
            if (mouseOnRow(rowTop, item.itemHeight)) {
                color = rowHoverColor;
                hoveredRow = i;
            }
            const bool hasIcon = item.icon != -1;
            // Example: level 1, indentPerLevel 10 and iconSize.x 16 put the text at 42 with an
            // icon and at 27 without one.
            const Point<int> textAt{int32_t(indent + 2 * iconSize.x - (hasIcon ? 0 : noIconShift)),
                                    rowTop + textDrop};
            const int32_t length = int32_t(item.text.size());
            textoutFormatted(pc, textAt, item.text.c_str(), length, font, color, 0, nullptr, 0);
            // The selected row's text is drawn again over itself in the selection colour.
            if (i == selection)
                textoutFormatted(pc, textAt, item.text.c_str(), length, font, rowSelectionColor, 0, nullptr, 0);
            if (item.level == 0 && iconImage) {
                int32_t k = leafCell;
                // Example: an expanded parent under the mouse uses cell 4, and a closed parent
                // away from it uses cell 1.
                if (s->hasChildren(i))
                    k = (item.expanded ? openCell : closedCell) + (i == hoveredRow ? 1 : 0);
                drawImageClipped(pc, {0, rowTop}, iconImage, cell(k));
            }
            if (hasIcon && iconImage)
                drawImageClipped(pc, {int32_t(indent + iconSize.x), rowTop}, iconImage, cell(item.icon));
            y += item.itemHeight;
        }
    }
    outlineRows(pc);
}

bool IGTradeList::onRelease(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGTradeList::onRelease");
    // The row hovered during the last paint decides which row this release acts on.
    return releaseOnRow(p, key, hoveredRow, false);
}
