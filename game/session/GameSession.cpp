#include "game/session/GameSession.h"

#include "functional/framework/Trace.h"

#include <cstring>

namespace {

constexpr int32_t BuildingSiteStatus = 8;
// The tenth character of the UnitProperties name (the name starts at 24).
constexpr uint32_t WallOrientationOffset = 33;

} // namespace

void GameSession::setDatabase(DataBase* db)
{
    database = db;
    property2Unit = db ? db->getRelationId("Property2Unit") : 0;
    unit2LivingStatus = db ? db->getRelationId("_unit2livingStatus") : 0;
    livingStatus2Unit = db ? db->getRelationId("_livingStatus2unit") : 0;
}

bool GameSession::isUnitOnLivingStatus(RecordHandle unit, int32_t status)
{
    return traced("GameSession::isUnitOnLivingStatus", [&] {
        if (!database || !unit)
            return false;
        for (RecordHandle con = database->firstChild(unit, unit2LivingStatus); con;
             con = database->nextChild(con, unit2LivingStatus)) {
            RecordHandle state = database->getParent(con, livingStatus2Unit);
            const auto* data = static_cast<const uint8_t*>(database->getRecordData(state));
            const TABLE_DESC* table = state ? database->getTableDesc(database->getRecordTable(state)) : nullptr;
            if (!data || !table || table->dataSize < sizeof(int32_t))
                continue;
            int32_t value;
            std::memcpy(&value, data, sizeof value);
            if (value == status)
                return true;
        }
        return false;
    });
}

uint32_t GameSession::getWallOri(RecordHandle unit)
{
    return traced("GameSession::getWallOri", [&]() -> uint32_t {
        if (!database || isUnitOnLivingStatus(unit, BuildingSiteStatus))
            return 0;
        RecordHandle properties = database->getParent(unit, property2Unit);
        const auto* data = static_cast<const char*>(database->getRecordData(properties));
        const TABLE_DESC* table = properties ? database->getTableDesc(database->getRecordTable(properties)) : nullptr;
        if (!data || !table || table->dataSize <= WallOrientationOffset)
            return 0;
        // A name shorter than ten characters has no orientation.
        if (std::memchr(data + 24, '\0', WallOrientationOffset - 24) != nullptr)
            return 0;
        unsigned char c = static_cast<unsigned char>(data[WallOrientationOffset]);
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        return c >= 'a' ? uint32_t(c) - 87 : uint32_t(c) - 48;
    });
}
