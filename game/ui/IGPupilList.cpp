/*
 * Draws a list box whose rows pair a line of text with a second line holding a picture and a
 * segmented bar. A PupilRow record is kept for each item beside the shared item store. addPupil
 * appends to both and clear empties both. Painting walks the visible items, picks the hover or
 * selection colour, and remembers the hovered row for the release handler.
 */
#include "game/ui/IGPupilList.h"

#include "functional/framework/Trace.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGListItemStore.h"
#include "game/ui/ImageCache.h"
#include "game/ui/PaintFunctions.h"
#include "game/ui/SkinColours.h"

namespace {

constexpr int32_t pictureSize = 28;
// The picture and the bar sit 15 pixels below the row's text line.
constexpr int32_t secondLine = 15;
// Segments are 20 pixels wide but step by 10, so neighbours overlap.
constexpr int32_t segmentSize = 20;
constexpr int32_t segmentStep = 10;
// The bar starts 30 pixels right of the text column, just past the 28-pixel picture.
constexpr int32_t barStart = 30;

} // namespace

IGPupilList::IGPupilList(int32_t id, IGViewBase* parent, const Rect& rect, int32_t dropDownHeight, bool withSlider)
    : IGListBox(id, parent, rect, dropDownHeight, withSlider)
{
}

IGPupilList::~IGPupilList() = default;

void IGPupilList::setProgressBarImage(const std::string& fileName)
{
    segmentImage = loadImage(fileName);
}

void IGPupilList::addPupil(const std::string& text, IGImageResourceBase* picture, int32_t filled, int32_t segments,
                           IGImageResourceBase* secondPicture)
{
    // Without a store no row record is made either, so records and items stay in step.
    if (!itemStore)
        return;
    const Point<int> noOffset{0, 0};
    itemStore->addItem(text, -1, 0, ListItemColour, nullptr, -1, nullptr, &noOffset);
    // onPaint looks a record up by the item's index, so records match items only while item
    // indices follow the order of addPupil calls.
    rows.push_back(PupilRow{segments, filled, picture, secondPicture});
}

void IGPupilList::clear()
{
    if (itemStore)
        itemStore->clear();
    rows.clear();
}

void IGPupilList::onPaint()
{
    TraceScope scope("IGPupilList::onPaint");
    // Without a segment image nothing is drawn at all, not even the text or the outline.
    if (!segmentImage)
        return;
    PaintContext pc;
    beginRowListPaint(pc);
    const int32_t w = rect.width, h = rect.height, hd = dropDownHeight;
    // A closed list stops after the preparation done by beginRowListPaint.
    if (!isOpen)
        return;
    narrowToRows(pc);
    if (const IGListItemStore* s = itemStore) {
        int64_t y;
        // The loop stops at the store's end, or once a row would start below the visible band.
        // That band is the view height less the drop-down header.
        for (auto it = firstRowInView(y); it != s->items.end() && y < int64_t(scrollOffset) + h - hd; ++it) {
            const int32_t i = it->first;
            const IGListItem& item = it->second;
            // Converts the row's content y to view coordinates by removing the scroll and adding
            // the header height and text distance.
            const int32_t rowTop = int32_t(y - scrollOffset + hd + textDistance);
            uint16_t color = item.color;
            if (mouseOnRow(rowTop, item.itemHeight)) {
                color = rowHoverColor;
                hoveredRow = i;
            }
            // Selection overrides the hover colour, but hoveredRow is still updated for a selected
            // row under the mouse.
            if (i == selection)
                color = rowSelectionColor;
            // An item added to the store by other means has no record: only its text is drawn.
            const PupilRow* row = size_t(i) < rows.size() ? &rows[size_t(i)] : nullptr;
            if (row && row->picture)
                drawImageClipped(pc, {iconSize.x, rowTop + secondLine}, row->picture,
                                 Rect{0, 0, pictureSize, pictureSize});
            const int32_t length = int32_t(item.text.size());
            textoutFormatted(pc, {iconSize.x, rowTop}, item.text.c_str(), length, font, color, 0, nullptr, 0);
            // The selected row's text is drawn a second time one pixel to the right, which
            // thickens it.
            if (i == selection)
                textoutFormatted(pc, {iconSize.x + 1, rowTop}, item.text.c_str(), length, font, color, 0,
                                 nullptr, 0);
            if (row) {
                for (int32_t k = 0; k < row->segments; ++k) {
                    // Segments with k below filled use the cell at x 0, and the rest use the cell
                    // at x 20.
                    const Rect segment{k < row->filled ? 0 : segmentSize, 0, segmentSize, segmentSize};
                    const int64_t x = int64_t(iconSize.x) + barStart + int64_t(segmentStep) * k;
                    // Example: iconSize.x 16 puts segment k at 46 + 10k. With a width of 100,
                    // segment 5 at 96 is drawn and the loop stops at segment 6, at 106.
                    if (x > w)
                        break;
                    drawImageClipped(pc, {int32_t(x), rowTop + secondLine}, segmentImage, segment);
                }
                // The icon column is drawn only for items that have a pupil record.
                if (item.icon != -1 && iconImage)
                    drawImageClipped(pc, {0, rowTop}, iconImage,
                                     Rect{iconSize.x * item.icon, 0, iconSize.x, iconSize.y});
            }
            y += item.itemHeight;
        }
    }
    outlineRows(pc);
}

bool IGPupilList::onRelease(const Point<int>& p, int32_t key)
{
    TraceScope scope("IGPupilList::onRelease");
    // The row hovered during the last paint decides which row this release acts on.
    return releaseOnRow(p, key, hoveredRow, true);
}
