/*
 * Shifts every cell of the current session's map by an offset typed into two edit fields. onNotify
 * reads both fields through intFromIGEdit and passes them to moveMap. moveMap copies terrain type,
 * height, roads and objects from each source cell into its destination, in the order that
 * scanOrder gives. It then clears the strips that no source fills and destroys any object that
 * could not be placed. Objects move through an ObjectDragDropTool, one UndoAction per object;
 * cancel deletes the dialog, while ok leaves it open.
 */
#include "game/dialogs/EIGMapMoveDialog.h"

#include "functional/dialog/DialogSymbolTable.h"
#include "functional/framework/Trace.h"
#include "game/dialogs/DialogLoader.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/UndoStack.h"
#include "game/editor/tools/move/ObjectDragDropTool.h"
#include "game/map/MapStore.h"
#include "game/session/GameSession.h"
#include "game/state/InGameState.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGImage.h"

#include <climits>
#include <cstdio>
#include <set>
#include <vector>

namespace {

// The layout file loaded by the constructor, also passed to dialogControl when the fields are
// looked up.
constexpr const char* DialogFile = "eigmapmove.dlg";
// The terrain bits a move carries from source to destination; bits outside this mask stay with the
// destination cell, and clearCell zeroes the same set.
constexpr uint32_t MovedBits = TerrainBits::TypeMask | TerrainBits::HeightMask | 0xF0000000u;

// The columns (or rows) that receive content, in an order that reads every
// source before it is overwritten, and the ones left empty.
void scanOrder(int32_t offset, int32_t size, std::vector<int32_t>& targets, std::vector<int32_t>& vacated)
{
    // For offset 2 and size 5 the targets are 0, 1, 2, reading 2, 3, 4; they run ascending, so
    // each source is still unwritten when it is read, and 3 and 4 are vacated.
    if (offset >= 0) {
        for (int32_t i = 0; i < size - offset; ++i)
            targets.push_back(i);
        for (int32_t i = size - offset; i < size; ++i)
            vacated.push_back(i);
    } else {
        // For offset -2 and size 5 the targets run 4, 3, 2, reading 2, 1, 0, descending for the
        // same reason; 1 and 0 are vacated. An offset of 0 makes every index a target and vacates
        // none.
        for (int32_t i = size - 1; i >= -offset; --i)
            targets.push_back(i);
        for (int32_t i = -offset - 1; i >= 0; --i)
            vacated.push_back(i);
    }
}

// Zeroes the type, the road and every MovedBits bit of the cell, then recomputes its flags; this
// is the state of the strips a move leaves behind.
void clearCell(MapStore& map, Point<int> cell)
{
    map.setTerrainAt(cell, map.getTerrainAt(cell) & ~TerrainBits::TypeMask);
    map.setRoadAt(cell, 0);
    map.setTerrainAt(cell, map.getTerrainAt(cell) & ~(TerrainBits::HeightMask | 0xF0000000u));
    map.updateCellFlags(cell);
}

} // namespace

EIGMapMoveDialog::EIGMapMoveDialog(int32_t id, IGViewBase* parent, Rect rect, std::string caption, bool modal,
                                   bool titleButtons)
    : EditorDialogBase(id, parent, rect, std::move(caption), modal, titleButtons)
{
    TraceScope scope("EIGMapMoveDialog::EIGMapMoveDialog");
    registerDialogSymbol("xoffset", XOffsetId);
    registerDialogSymbol("yoffset", YOffsetId);
    registerDialogSymbol("ok", OkId);
    registerDialogSymbol("cancel", CancelId);
    const Rect local{0, 0, this->rect.width, this->rect.height};
    root = loadDialog(DialogFile, this, &local);
    // The four names are registered only for this one load.
    clearDialogSymbols();
    // Both offset fields start single-line with the number 0.
    for (int32_t field : {XOffsetId, YOffsetId})
        if (auto* edit = dynamic_cast<IGEdit*>(dialogControl(root, field, DialogFile))) {
            edit->setMultiLine(false);
            edit->setNumber(0, true);
        }
}

EIGMapMoveDialog::~EIGMapMoveDialog()
{
    try {
        // Refreshes the editor environment as the dialog goes; any exception is recorded in the
        // trace and swallowed, so the destructor never throws.
        refreshEditorEnvironment(true);
    } catch (...) {
        addTraceEntry("EIGMapMoveDialog::~EIGMapMoveDialog");
    }
}

void EIGMapMoveDialog::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("EIGMapMoveDialog::onNotify");
    if (!sender)
        return;
    // An offset field reporting 0x1000 has its text rewritten as a normalised number, and the
    // value is dropped.
    if ((sender->id == XOffsetId || sender->id == YOffsetId) && code == 0x1000) {
        intFromIGEdit(dynamic_cast<IGEdit*>(sender));
    } else if (sender->id == OkId && code == 2) {
        const int32_t x = intFromIGEdit(dynamic_cast<IGEdit*>(root ? root->childFromID(XOffsetId) : nullptr));
        const int32_t y = intFromIGEdit(dynamic_cast<IGEdit*>(root ? root->childFromID(YOffsetId) : nullptr));
        moveMap(x, y);
    } else if (sender->id == CancelId && code == 2) {
        // Nothing may run after this; onNotify returns at once.
        delete this;
    }
}

int32_t EIGMapMoveDialog::intFromIGEdit(IGEdit* field)
{
    TraceScope scope("EIGMapMoveDialog::intFromIGEdit");
    if (!field)
        return 0;
    // The whole text, however long, with the saturation of a 32-bit number.
    const std::string& text = field->getText();
    size_t at = 0;
    // Leading blanks (space, and tab through carriage return) and one sign are skipped, and
    // reading stops at the first non-digit. So "  -007x" gives -7 and is written back as "-7",
    // while empty text gives 0.
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min<int64_t>(value * 10 + (text[at] - '0'), int64_t(INT32_MAX) + 1);
    if (negative)
        value = -value;
    const int32_t number = int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    char written[16];
    std::snprintf(written, sizeof written, "%d", number);
    field->setText(written, true);
    return number;
}

void EIGMapMoveDialog::moveMap(int32_t xoffset, int32_t yoffset)
{
    TraceScope scope("EIGMapMoveDialog::moveMap");
    GameSession* session = currentGameSession();
    if (!session)
        return;
    MapStore& map = session->mapStore;
    const int32_t W = int32_t(map.getWidth());
    const int32_t H = int32_t(map.getHeight());
    // A zero move, or one whose size reaches the map's width or height, does nothing; for width 64
    // the x offset may run from -63 to 63.
    if ((xoffset == 0 && yoffset == 0) || xoffset <= -W || xoffset >= W || yoffset <= -H || yoffset >= H)
        return;
    std::vector<int32_t> columns, vacatedColumns, rows, vacatedRows;
    scanOrder(xoffset, W, columns, vacatedColumns);
    scanOrder(yoffset, H, rows, vacatedRows);
    // handled moves each object at most once, even if its id turns up on several source cells;
    // objects the tool cannot place go to doomed.
    std::set<ObjectId> handled;
    std::vector<ObjectId> doomed;
    ObjectDragDropTool mover(false);
    for (int32_t y : rows)
        for (int32_t x : columns) {
            const Point<int> d{x, y};
            const Point<int> s{x + xoffset, y + yoffset};
            const uint32_t source = map.getTerrainAt(s);
            // The destination takes its type, then its road, then height and the other MovedBits
            // bits from the source; updateCellFlags recomputes its flags from them.
            map.setTerrainAt(d, (map.getTerrainAt(d) & ~TerrainBits::TypeMask) | (source & TerrainBits::TypeMask));
            map.setRoadAt(d, map.getRoadAt(s));
            map.setTerrainAt(d, (map.getTerrainAt(d) & ~MovedBits) | (source & MovedBits));
            map.updateCellFlags(d);
            std::vector<ObjectId> here;
            // Object ids are gathered from the source cell's link list, which ends at any value at
            // or above ListEnd, before any object is moved.
            for (uint32_t link = map.getCellValue(s); link < MapStore::ListEnd; link = map.getLink(link).next)
                here.push_back(map.getLink(link).objectId);
            for (ObjectId id : here) {
                if (!handled.insert(id).second || !map.getObject(id))
                    continue;
                UndoAction record;
                record.x = d.x;
                record.y = d.y;
                record.objectId = id;
                // Each object is placed on the destination cell through the drag-and-drop tool.
                if (!mover.apply(record))
                    doomed.push_back(id);
            }
        }
    // Vacated columns are cleared over every row and vacated rows over every column, so the corner
    // they share is cleared twice.
    for (int32_t r = 0; r < H; ++r)
        for (int32_t x : vacatedColumns)
            clearCell(map, {x, r});
    for (int32_t y : vacatedRows)
        for (int32_t x = 0; x < W; ++x)
            clearCell(map, {x, y});
    // Unplaceable objects are destroyed only after the whole scan, latest first.
    while (!doomed.empty()) {
        session->destroyUnit(doomed.back(), 1);
        doomed.pop_back();
    }
    // The map is validated and its change count raised once, after all changes.
    map.validateMap(map.getMapMgr());
    map.incrementChangeCount();
}
