/*
 * Helpers shared by the road and wall previews. They find the session through the view's painter
 * and look up a piece type's graphics group. They also set up the painter's footprint display for
 * a group, tinted all one way by whether the piece is refused there.
 */
#include "game/editor/tools/segment/PiecePreview.h"

#include "game/core/ConsoleFlags.h"
#include "game/mapview/IGMapView.h"
#include "game/mapview/InGamePainter.h"
#include "game/session/GameSession.h"

#include <algorithm>

GameSession* viewSession(IGMapView* view)
{
    InGamePainter* painter = view ? view->getPainter() : nullptr;
    return painter ? painter->gameSession : nullptr;
}

const GfxMgr::GfxGroup* pieceGroup(const GameSession& session, const InGamePainter& painter, uint32_t typeId)
{
    // The session's graphics manager is preferred; the painter's is the fallback, and without
    // either the result is null.
    const GfxMgr* gfx = session.gfxMgr ? session.gfxMgr : painter.gfxMgr;
    return gfx ? gfx->getGroup(graphicsIdOfType(typeId)) : nullptr;
}

void showPieceFootprint(InGamePainter* painter, const GfxMgr::GfxGroup& group, bool margin, bool refused)
{
    if (!painter)
        return;
    // A group without a footprint table still stands on its own cell.
    painter->setPlacingMode(int32_t(std::max(group.footprintWidth(), 1u)), int32_t(std::max(group.footprintHeight(), 1u)));
    if (margin)
        painter->paintFlags |= PAINT_FOOTPRINT_MARGIN;
    else
        painter->paintFlags &= ~PAINT_FOOTPRINT_MARGIN;
    // Set here on every preview; the placing state's destructor turns it off.
    flagShowActive = true;
    uint32_t rows[32];
    // All 32 row masks get the same value, so the tint is all refused or all allowed, never cell
    // by cell.
    std::fill(std::begin(rows), std::end(rows), refused ? 0xFFFFFFFFu : 0u);
    if (refused)
        painter->paintFlags |= PAINT_PLACING_BLOCKED;
    else
        painter->paintFlags &= ~PAINT_PLACING_BLOCKED;
    painter->setPlacingObject(rows);
}
