// What the road and wall tools share to show the piece under the pointer:
// the session and graphics group it is drawn from, and the footprint tinted
// under it, all green where it may stand, all red where not.
#pragma once

#include "game/gfx/GfxMgr.h"

#include <cstdint>

class GameSession;
class IGMapView;
class InGamePainter;

// The session the view's painter shows, null when none.
GameSession* viewSession(IGMapView* view);
// The graphics group of a piece's type id: the session's groups, else the painter's.
const GfxMgr::GfxGroup* pieceGroup(const GameSession& session, const InGamePainter& painter, uint32_t typeId);
// margin draws the footprint with a one-cell margin (walls); turns "ShowActive" on.
void showPieceFootprint(InGamePainter* painter, const GfxMgr::GfxGroup& group, bool margin, bool refused);
