// Resource map, exploration, player effects, time-outs and animation slots.
#include "game/map/MapStore.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "game/core/LevelOfDetail.h"
#include "game/gfx/GfxMgr.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr uint8_t FirstExplorer = 4;
constexpr uint8_t LastExplorer = 11;
constexpr uint8_t HalfAnArea = 128;

// Only players 4 to 11 explore. Each has one bit of the explored byte and one column of
// exploredCount.
bool explores(uint8_t player)
{
    return player >= FirstExplorer && player <= LastExplorer;
}

// The double estimate is corrected both ways so the result is the exact floor. For example, 24
// gives 4.89, truncated to 4, and 5 * 5 > 24 keeps it at 4.
int64_t floorSqrt(int64_t value)
{
    int64_t root = int64_t(std::sqrt(double(value)));
    while (root * root > value)
        --root;
    while ((root + 1) * (root + 1) <= value)
        ++root;
    return root;
}

// A word with its first n bytes set: none for n <= 0, all from 8 on.
uint64_t firstBytes(int64_t n)
{
    // For example, n = 3 gives 0xFFFFFF.
    return n >= 8 ? ~0ull : n <= 0 ? 0 : (1ull << (8 * n)) - 1;
}

} // namespace

void MapStore::changeResourceAmount(Point<int> cell, int32_t kind, int32_t amount)
{
    TraceScope scope("MapStore::changeResourceAmount");
    // The area is the high nibble of y with x / 16. For example, cell (37, 20) gives 16 | 2 = 18.
    const uint32_t area = ((uint32_t(cell.y) & 0xF0) | ((uint32_t(cell.x) >> 4) & 0x0F)) & 0xFF;
    // The first change for a kind creates its 256-area table, all zero.
    auto [it, added] = resourceMap.try_emplace(kind);
    if (added)
        it->second.fill(0);
    // The byte wraps modulo 256. For example, 250 + 10 stores 4, and a negative amount subtracts.
    it->second[area] = uint8_t(it->second[area] + uint32_t(amount));
}

int32_t MapStore::findResources(Point<int> from, int32_t kind, Point<int>& out)
{
    TraceScope scope("MapStore::findResources");
    auto it = resourceMap.find(kind);
    if (it == resourceMap.end())
        return 0;
    out = from;
    // Here `from` is an area coordinate from 0 to 15, not a cell. Outside that range, 0 is
    // returned and out stays equal to from.
    if (uint32_t(from.x) >= 16 || uint32_t(from.y) >= 16)
        return 0;
    const auto& amounts = it->second;
    // A nonzero amount in the area itself wins at once, with out left as from.
    if (const uint8_t here = amounts[uint32_t(from.y) * 16 + uint32_t(from.x)])
        return here;
    int32_t best = 0x7FFFFFFF;
    int32_t result = 0;
    for (int ay = 0; ay < 16; ++ay)
        for (int ax = 0; ax < 16; ++ax) {
            const uint8_t a = amounts[ay * 16 + ax];
            if (a == 0)
                continue;
            const int dx = from.x - ax, dy = from.y - ay;
            // The distance is truncated and the test is strict, so among equal distances the first
            // area in row order wins.
            const int32_t d = int32_t(std::sqrt(double(dx * dx + dy * dy)));
            if (d < best) {
                best = d;
                out = { ax, ay };
                result = a;
            }
        }
    // When no area of the kind holds anything, its table is erased, and later calls return 0 from
    // the lookup.
    if (result == 0)
        resourceMap.erase(it);
    return result;
}

void MapStore::clearResourceMap()
{
    resourceMap.clear();
}

const std::vector<MapStore::DiscRow>& MapStore::discRowsOf(int32_t radius)
{
    // Radius must be below 256. Each radius's rows are built on first use and kept.
    std::vector<DiscRow>& rows = discRows[size_t(radius)];
    if (rows.empty())
        for (int64_t dy = 0; dy <= radius; ++dy) {
            // For radius 3, rows dy = 0 to 3 get half-widths 3, 2, 2 and 0.
            const int64_t span = floorSqrt(int64_t(radius) * radius - dy * dy);
            DiscRow row { int32_t(span), {} };
            for (size_t k = 0; k < DiscRow::Words; ++k)
                row.cells[k] = firstBytes(2 * span + 1 - int64_t(8 * k));
            rows.push_back(row);
        }
    return rows;
}

void MapStore::explore(uint8_t player, Point<int> centre, int32_t radius)
{
    TraceScope scope("MapStore::explore");
    if (!explores(player) || radius < 0)
        return;
    // Player 4 gives bit 0x01, and player 11 gives 0x80.
    const uint8_t bit = uint8_t(1u << (player - FirstExplorer));
    // A unit's sight mostly falls on cells its neighbours have seen already,
    // so a row's cells are tested eight at a time and only unseen ones are
    // visited.
    static_assert(std::endian::native == std::endian::little, "lane masks take the first cells as the low bytes");
    // The player's bit sits in every byte, so ~bytes & lanes keeps that bit only for the cells
    // this player has not seen.
    const uint64_t lanes = 0x0101010101010101ull * bit;
    const uint32_t column = player - FirstExplorer;
    auto mark = [&](uint64_t unseen, uint32_t index) {
        for (; unseen; unseen &= unseen - 1) {
            // Each set bit's byte position is the cell's offset from index. Clearing the lowest
            // set bit moves on to the next unseen cell.
            const uint32_t cell = index + uint32_t(std::countr_zero(unseen)) / 8;
            explored[cell] |= bit;
            // The area comes from the cell index (y is index >> 8). A count rises only when a cell
            // is newly marked, so each cell counts once per player, saturating at 255.
            uint8_t& count = exploredCount[((cell >> 8) & 0xF0) | ((cell & 0xFF) >> 4)][column];
            if (count < 255)
                ++count;
        }
    };
    // Radii of 256 and more have no cached table and compute each row's span directly.
    const std::vector<DiscRow>* table = radius < int32_t(discRows.size()) ? &discRowsOf(radius) : nullptr;
    // The usual sight: a disc of rows up to 32 cells wide, wholly on the map
    // and not reaching the cell table's last 32 bytes: each row is four
    // words against the radius's own masks.
    if (table && radius < 16 && centre.x >= radius && centre.y >= radius && int64_t(centre.x) + radius < int64_t(width)
        && int64_t(centre.y) + radius < int64_t(height)
        && (uint32_t(centre.y + radius) + 1) * MapSize <= CellCount - DiscRow::Words * 8) {
        const uint32_t middle = cellIndex(centre);
        for (int32_t dy = -radius; dy <= radius; ++dy) {
            const DiscRow& row = (*table)[size_t(dy < 0 ? -dy : dy)];
            // The whole disc is on the map, so the row's first cell is a plain offset from the
            // centre.
            const uint32_t first = uint32_t(int32_t(middle) + dy * MapSize - row.halfWidth);
            std::array<uint64_t, DiscRow::Words> unseen;
            uint64_t any = 0;
            for (size_t k = 0; k < DiscRow::Words; ++k) {
                std::memcpy(&unseen[k], &explored[first + 8 * k], sizeof unseen[k]);
                // The row mask drops the bytes read past the row's end, so those neighbouring
                // cells are never marked.
                unseen[k] = ~unseen[k] & lanes & row.cells[k];
                any |= unseen[k];
            }
            // A row with no new cells is skipped entirely.
            if (any)
                for (size_t k = 0; k < DiscRow::Words; ++k)
                    mark(unseen[k], first + uint32_t(8 * k));
        }
        return;
    }
    // Each row of the disc (dx * dx + dy * dy <= radius * radius) within the map.
    const int64_t top = std::max<int64_t>(centre.y - int64_t(radius), 0);
    const int64_t bottom = std::min<int64_t>(centre.y + int64_t(radius), int64_t(height) - 1);
    const int64_t r2 = int64_t(radius) * radius;
    for (int64_t y = top; y <= bottom; ++y) {
        const int64_t dy = y - centre.y;
        // The table and floorSqrt give the same half-width.
        const int64_t span = table ? (*table)[size_t(dy < 0 ? -dy : dy)].halfWidth : floorSqrt(r2 - dy * dy);
        const int64_t left = std::max<int64_t>(centre.x - span, 0);
        const int64_t right = std::min<int64_t>(centre.x + span, int64_t(width) - 1);
        // Eight cells are handled per step, and the last step is masked to the cells left. For
        // example, left 10 and right 20 take 8 cells at x = 10, then 3 at x = 18.
        for (int64_t x = left; x <= right; x += 8) {
            const uint32_t index = uint32_t(y) * MapSize + uint32_t(x);
            uint64_t word;
            if (index + 8 <= CellCount) {
                std::memcpy(&word, &explored[index], sizeof word);
            } else {
                // The last cells of the map: the eight bytes ending there, moved down.
                std::memcpy(&word, &explored[CellCount - 8], sizeof word);
                // For example, index 65533 shifts by 40 bits so that its byte becomes the low one.
                // The zeroed high bytes lie beyond the mask, which covers at most 3 cells there.
                word >>= 8 * (index + 8 - CellCount);
            }
            mark(~word & lanes & firstBytes(right - x + 1), index);
        }
    }
}

// Non-explorers always get true. Otherwise the area, in 16 x 16 area coordinates, counts once at
// least 128 of its 256 cells are explored.
bool MapStore::getCED(uint8_t player, Point<int> area) const
{
    if (!explores(player))
        return true;
    // Out-of-range area coordinates wrap into 0 to 255 instead of failing.
    const uint32_t index = (uint32_t(area.y) * 16 + uint32_t(area.x)) & 0xFF;
    return exploredCount[index][player - FirstExplorer] >= HalfAnArea;
}

uint8_t MapStore::getExploredCount(uint32_t area, uint8_t player) const
{
    // Non-explorers and areas of 256 and more give 0.
    return explores(player) && area < AreaCount ? exploredCount[area][player - FirstExplorer] : 0;
}

void MapStore::addPlayerEffect(uint8_t player, const PlayerEffect& effect)
{
    TraceScope scope("MapStore::addPlayerEffect");
    if (!validPlayer(player, "addPlayerEffect"))
        return;
    auto& list = playerEffects[player];
    auto it = list.begin();
    // The list stays sorted by startTime. A new effect goes after every one starting at the same
    // time or earlier, so equal starts keep their order of adding.
    while (it != list.end() && !(it->startTime > effect.startTime))
        ++it;
    list.insert(it, effect);
}

void MapStore::getPlayerEffects(uint8_t player, std::list<PlayerEffect>& out) const
{
    TraceScope scope("MapStore::getPlayerEffects");
    // For an invalid player, out is left untouched. Otherwise it is replaced by a copy of the
    // whole list.
    if (validPlayer(player, "getPlayerEffects"))
        out = playerEffects[player];
}

void MapStore::getCurrentPlayerEffects(uint8_t player, double now, std::list<PlayerEffect>& out)
{
    TraceScope scope("MapStore::getCurrentPlayerEffects");
    if (!validPlayer(player, "getCurrentPlayerEffects"))
        return;
    auto& list = playerEffects[player];
    for (auto it = list.begin(); it != list.end();) {
        // Effects ended by now are removed for good. Effects not yet started stay but are not
        // returned, and out is appended to, not cleared.
        if (!(it->endTime > now)) {
            it = list.erase(it);
            continue;
        }
        if (!(it->startTime > now))
            out.push_back(*it);
        ++it;
    }
}

// Projectiles form a min-heap on time. Equal times are not swapped, so the sift stops there.
void MapStore::siftUpProjectile(size_t position)
{
    while (position > 0) {
        const size_t parent = (position - 1) / 2;
        if (!(projectiles[parent].time > projectiles[position].time))
            break;
        std::swap(projectiles[parent], projectiles[position]);
        position = parent;
    }
}

void MapStore::addProjectile(ObjectId id, double time, uint32_t flags)
{
    TraceScope scope("MapStore::addProjectile");
    projectiles.push_back({ id, time, flags });
    siftUpProjectile(projectiles.size() - 1);
}

// Must not be called on an empty heap. The root's hole sinks to a leaf along the earlier child
// (the right one on a tie), then the last entry fills it and sifts up.
void MapStore::popProjectile()
{
    const ProjectileEntry last = projectiles.back();
    projectiles.pop_back();
    if (projectiles.empty())
        return;
    size_t hole = 0;
    for (;;) {
        const size_t left = 2 * hole + 1;
        if (left >= projectiles.size())
            break;
        const size_t right = left + 1;
        size_t child = left;
        if (right < projectiles.size() && !(projectiles[left].time < projectiles[right].time))
            child = right;
        projectiles[hole] = projectiles[child];
        hole = child;
    }
    projectiles[hole] = last;
    siftUpProjectile(hole);
}

void MapStore::checkProjTimeouts(MapSessionCalls* session)
{
    TraceScope scope("MapStore::checkProjTimeouts");
    const double now = session->currentGameTime();
    // Only entries strictly earlier than now are due, so one at exactly now waits for a later
    // call.
    while (!projectiles.empty() && projectiles.front().time < now) {
        const ProjectileEntry due = projectiles.front();
        popProjectile();
        // Entries whose owner has no object manager, or whose object is gone, are dropped without
        // effect.
        if (!managers[objectOwner(due.objectId)] || !getObject(due.objectId))
            continue;
        if (due.flags & 1)
            session->makeDamage(due.objectId);
        destroyObject(due.objectId);
    }
}

void MapStore::activateAnimation(ObjectEntry* entry, int slot, int32_t animation, double startTime)
{
    TraceScope scope("MapStore::activateAnimation");
    if (!entry || slot < 0 || slot > 2)
        return;
    // The low 31 bits take the animation, and bit 31 flips from its previous value. So setting the
    // same animation again still changes the word. Only slots 0 to 2 are accepted.
    entry->anim[slot] = ((entry->anim[slot] & 0x80000000u) + uint32_t(animation)) ^ 0x80000000u;
    entry->animStart[slot] = startTime;
}

bool MapStore::isAnimValid(const ObjectEntry* entry, int32_t animation) const
{
    TraceScope scope("MapStore::isAnimValid");
    // A missing GfxMgr, entry or group yields an empty list, so every animation is invalid.
    const GfxMgr::GfxGroup* group = gfxMgr && entry ? gfxMgr->getGroup(entry->groupGraphicsId()) : nullptr;
    const std::span<const int32_t> anims = group ? group->getAnimations(getLevelOfDetail()) : std::span<const int32_t>();
    // An entry of -1 marks an animation the group lacks.
    return animation >= 0 && size_t(animation) < anims.size() && anims[size_t(animation)] != -1;
}

int32_t MapStore::countAnims(ObjectId id, int32_t first, int32_t limit) const
{
    TraceScope scope("MapStore::countAnims");
    const ObjectEntry* entry = getObject(id);
    const GfxMgr::GfxGroup* group = gfxMgr && entry ? gfxMgr->getGroup(entry->groupGraphicsId()) : nullptr;
    if (!group)
        return 0;
    const std::span<const int32_t> anims = group->getAnimations(getLevelOfDetail());
    const int64_t n = int64_t(anims.size());
    // Counting runs from max(first, 0) to before min(limit - 1, size) and stops at the first -1.
    // For example, first 0 and limit 5 with all entries present count indices 0 to 3, giving 4.
    const int64_t end = std::min<int64_t>(int64_t(limit) - 1, n);
    int32_t counted = 0;
    for (int64_t i = std::max<int64_t>(first, 0); i < end && anims[size_t(i)] != -1; ++i)
        ++counted;
    return counted;
}
