/*
 * Turns a dragged line into wall units. build plans a 16-bit code for each cell of the run, places
 * the towers and the opening or gate of each section, and hands every code that differs from the
 * cell's present piece to newWall. newWall clears the cell's old pieces through clearRampartsAt,
 * then makes a piece, a gate unit or nothing. pieceForCode either levels the ground or fits a
 * straight piece to the slope. getWallTypeAt reads a cell back as a code of the same form, so
 * build can skip pieces that already stand.
 */
#include "game/roads/WallBuilder.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "game/roads/RSBuildSegment.h"
#include "game/roads/RoadRules.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"

#include <string>
#include <vector>

namespace {

// The mode value that gives two-cell gates; this mode and every mode above it may also build on
// gates.
constexpr uint8_t GateMode = 2;

// The piece for a planned code; levels the cell or fits a straight piece to its slope.
uint32_t pieceForCode(uint16_t code, bool family1007, const Point<int>& point, MapStore& map)
{
    const uint32_t mask = code & WallCode::Mask;
    // Only a full mask that also carries the Tower bit gets the junction; a full mask without that
    // bit falls through to wallPieceFor.
    if (mask == WallCode::Mask && (code & WallCode::Tower))
        return types::RampartJunction;
    // Straight runs keep the ground and follow its slope; every other piece levels the cell first.
    if (mask == (WallMask::West | WallMask::East))
        return slopedWallPiece(mask, family1007, getXGradientAt(point, map));
    if (mask == (WallMask::North | WallMask::South))
        return slopedWallPiece(mask, family1007, getYGradientAt(point, map));
    makePlaneAt(point, map);
    return wallPieceFor(mask, family1007);
}

} // namespace

uint16_t wallCodeOfType(GameSession& session, RecordHandle unitType)
{
    const uint32_t type = readField(session.getRecordData(unitType), Fields::UnitTypes::Type);
    uint16_t code = uint16_t(wallTileOfType(type));
    // Towers and gates replace the mask outright: a north-south gate reads back with the west and
    // east bits, and an east-west gate with the north and south bits.
    if (type == types::RampartJunction)
        code = WallCode::TowerCode;
    else if (type == types::NorthSouthGate)
        code = WallCode::Gate | WallMask::West | WallMask::East;
    else if (type == types::EastWestGate)
        code = WallCode::Gate | WallMask::North | WallMask::South;
    if (session.isTypeOfType(unitType, supertypes::Rampart))
        code |= WallCode::Family1007;
    return code;
}

uint32_t WallBuilder::build(const Point<int>& from, const Point<int>& to, uint8_t mode, uint8_t budget)
{
    TraceScope scope("WallBuilder::build");
    // Equal ends have no direction to build along.
    if (!roadContext.session || (from.x == to.x && from.y == to.y))
        return 0;
    const RSBuildSegment::Run run = RSBuildSegment::runOf(from, to);
    const int32_t last = run.n - 1;
    // Each cell links both ways along the run, the first one only forward and the last only
    // backward; a run of 3 starts as forward, forward|backward, backward.
    std::vector<uint16_t> codes(size_t(run.n), uint16_t(run.forward | run.backward));
    codes.front() = uint16_t(run.forward);
    codes.back() = uint16_t(run.backward);

    const uint16_t extra = mode == GateMode ? WallCode::Family1007 : 0;
    for (int32_t i = 0; i <= last; ++i) {
        const Point<int> cell = run.cell(from, i);
        // A buildable cell adds the links of the wall already standing there, and gets the family
        // bit in gate mode only.
        if (mayBuildWallAt(cell, player, *map, mode >= GateMode, true)) {
            codes[i] |= uint16_t(getWallTileAt(cell, player, *map)) | extra;
            continue;
        }
        // An unbuildable cell drops out, and its neighbours lose the links that pointed at it.
        codes[i] = 0;
        if (i > 0)
            codes[i - 1] &= uint16_t(~run.forward);
        if (i < last)
            codes[i + 1] &= uint16_t(~run.backward);
    }

    // The first buildable cell becomes an end tower. After that, a tower goes on the first
    // buildable cell that lies towerSpacing or more cells past the last tower, and the countdown
    // also runs over empty cells. With 20 buildable cells and a spacing of 8, towers stand at 0, 8
    // and 16.
    int32_t countdown = 0;
    bool first = true;
    for (uint16_t& code : codes) {
        if (code && countdown <= 0) {
            code = first ? WallCode::EndTowerCode : WallCode::TowerCode;
            first = false;
            countdown = towerSpacing;
        }
        --countdown;
    }
    // The last buildable cell is made an end tower as well, so with 20 cells that is cell 19.
    for (int32_t i = last; i >= 0; --i)
        if (codes[i]) {
            codes[i] = WallCode::EndTowerCode;
            break;
        }

    // A section runs from a up to the next empty cell or tower. The first section starts at cell 0
    // itself; later sections start just after their tower.
    auto endsSection = [&](int32_t i) { return !codes[i] || (codes[i] & WallCode::Tower); };
    const bool runsForward = run.step.x + run.step.y > 0;
    for (int32_t a = 0; a <= last;) {
        int32_t next = a + 1;
        while (next <= last && !endsSection(next))
            ++next;
        // The opening sits half-way: towers at 0 and 8 give mid 4, and in mode 2 cells 4 and 3
        // become the gate.
        const int32_t mid = (next - a) / 2;
        const int32_t needed = mode == GateMode ? 2 : 1;
        // Outside gate mode, or in a section too short to hold two cells, the middle cell is left
        // empty.
        if (mid < needed || mode != GateMode) {
            codes[a + mid] = 0;
        } else if (codes[a + mid] && codes[a + mid - 1]) {
            codes[a + mid] |= WallCode::Gate;
            codes[a + mid - 1] |= WallCode::Gate;
            // In a run toward growing x or y the lower-index gate cell is marked second, otherwise
            // the higher one; newWall makes the gate unit only on the other cell.
            codes[runsForward ? a + mid - 1 : a + mid] |= WallCode::SecondGate;
        } else {
            // A gate needs both of its cells; if either is missing, the middle cell becomes an
            // opening.
            codes[a + mid] = 0;
        }
        a = next;
        while (a <= last && endsSection(a))
            ++a;
    }

    const bool family1007 = mode > 1;
    uint32_t count = 0;
    // The loop stops once the budget is used up, and only pieces that are actually made use it.
    for (int32_t i = 0; i <= last && budget > 0; ++i) {
        const uint16_t code = codes[i];
        if (!code || (mode == 0 && !(code & WallCode::Tower)))
            continue;
        const Point<int> cell = run.cell(from, i);
        // A cell whose present piece has the same mask, family, tower and gate bits is left alone.
        // SecondGate is not compared, so a gate already standing matches both planned gate cells.
        if ((getWallTypeAt(cell) & WallCode::SamePiece) == (code & WallCode::SamePiece))
            continue;
        // Gates return false, so they neither use budget nor count.
        if (newWall(cell, code, family1007)) {
            --budget;
            ++count;
        }
    }
    return count;
}

void WallBuilder::clearRampartsAt(GameSession& session, const Point<int>& point)
{
    // When no wall of the player reads on the cell, nothing is removed.
    if (!getWallTileAt(point, player, *map))
        return;
    // The ids are collected first, so the link list is not walked while units are being destroyed.
    std::vector<ObjectId> ids;
    for (uint32_t link = map->getCellValue(point); link < MapStore::ListEnd; link = map->getLink(link).next) {
        const ObjectEntry* entry = map->getObject(map->getLink(link).objectId);
        if (entry && (entry->flags & ObjectFlags::WallPiece))
            ids.push_back(map->getLink(link).objectId);
    }
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        session.destroyUnit(*it, 1);
}

bool WallBuilder::newWall(const Point<int>& point, uint16_t code, bool family1007)
{
    TraceScope scope("WallBuilder::newWall");
    GameSession* session = roadContext.session;
    if (!session || !map->isInside(point))
        return false;
    const PlayerId owner = session->getPlayerId(player);
    // A gate cell always loses its old pieces, and gates always return false. Only the cell
    // without SecondGate gets the gate unit.
    if (code & WallCode::Gate) {
        clearRampartsAt(*session, point);
        if (code & WallCode::SecondGate)
            return false;
        // Mask 9 picks the north-south gate type; any other mask picks the east-west one.
        const bool northSouth = (code & WallCode::Mask) == (WallMask::North | WallMask::South);
        const RecordHandle gateType =
            session->findUnitType(northSouth ? types::NorthSouthGate : types::EastWestGate);
        if (const RecordHandle props = session->getPlayerPropsOfType(gateType, player))
            session->newUnit(owner, props, point, 0, 0);
        return false;
    }
    if (!code)
        return false;
    // Straight pieces follow the slope. For any other mask the cell is levelled here, even when no
    // unit is made afterwards.
    const uint32_t piece = pieceForCode(code, family1007, point, *map);
    if (!piece) {
        logPrintf("nanu - Palisade 0 gibt's ned\n");
        return false;
    }
    // A piece that cannot be made leaves the old one standing.
    const RecordHandle props = session->getPlayerPropsOfType(findUnitTypeInOrder(*session, piece), player);
    if (!props)
        return false;
    // The old pieces are removed only once the new piece's properties are known.
    clearRampartsAt(*session, point);
    const std::string name = readText(session->getRecordData(props), Fields::UnitProperties::Name);
    logPrintf("Info == %d. Building %s on position %d:%d\n", code, name.c_str(), point.x, point.y);
    return session->newUnit(owner, props, point, 0, 0) != 0;
}

uint16_t WallBuilder::getWallTypeAt(const Point<int>& point)
{
    TraceScope scope("WallBuilder::getWallTypeAt");
    GameSession* session = roadContext.session;
    uint16_t code = 0;
    // The last of the player's wall units decides.
    const auto last = [&](RecordHandle type) {
        code = wallCodeOfType(*session, type);
        return true;
    };
    // The code is 0 when there is no session, when no unit was visited, or when the walk was ended
    // by another player's object.
    return session && walkPlayersWallUnits(*session, *map, point, player, last) ? code : 0;
}
