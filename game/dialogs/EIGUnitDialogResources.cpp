// The unit dialog's two goods lists: what a building or mine cavern can
// hold ("alle") and what it holds now ("drin"), and the buttons between them.
#include "game/dialogs/EIGUnitDialog.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGListItemStore.h"
#include "game/ui/SkinColours.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Stored is the list of goods held ("drin") and All the list of every good the object can hold
// ("alle"); the whole id range 203 to 210 is shown or hidden together.
constexpr int32_t Stored = 203, All = 204, FirstGoodsControl = 203, LastGoodsControl = 210;
// Value of the UnitClass field that marks a unit property as a good; building rows keep only
// properties of this class.
constexpr uint8_t GoodClass = 3;

// Building type, then the goods categories it lists, tested in this order.
struct GoodsOfBuilding {
    uint32_t buildingType;
    std::vector<uint32_t> categories;
};
// Only the first entry whose building type the unit's type derives from is used, so a type
// matching two entries gets the earlier one. Buildings matched here list goods by category; any
// other building falls back to its production list.
const GoodsOfBuilding goodsOfBuildings[] = {
    {types::Market, {supertypes::MarketGoods}},
    {types::Palace, {supertypes::MarketGoods}},
    {types::Mill, {supertypes::MillGoods}},
    {types::WoodcutterHut, {types::Wood}},
    {types::Storehouse, {types::Wood, supertypes::BuildGoods}},
};

// Plain byte order of strcmp, not a locale-aware comparison; it fixes the order of rows in both
// lists.
bool nameLess(const std::string& a, const std::string& b)
{
    return std::strcmp(a.c_str(), b.c_str()) < 0;
}

} // namespace

// Prefers the string-table text named by the properties' text id; when that lookup yields an empty
// string, it falls back to the name stored in the record itself.
std::string EIGUnitDialog::displayName(RecordHandle properties)
{
    const void* data = gameSession->getRecordData(properties);
    std::string name = loadTableString(readField(data, Fields::UnitProperties::NameTextId));
    return name.empty() ? readText(data, Fields::UnitProperties::Name) : name;
}

// Keeps resourceRows sorted by name: the new row goes before the first row whose name is not less
// than it, so with equal names the newer row comes first. Example: with rows Bread and Wood,
// inserting Stone lands between them. With skipSameType a row is dropped only when the row found
// at that point already has the same type id, which catches a repeat of the same good under the
// same name.
void EIGUnitDialog::insertRow(uint32_t typeId, const std::string& name, bool skipSameType)
{
    auto at = std::find_if(resourceRows.begin(), resourceRows.end(),
                           [&](const ResourceRow& row) { return !nameLess(row.name, name); });
    if (skipSameType && at != resourceRows.end() && at->typeId == typeId)
        return;
    resourceRows.insert(at, ResourceRow{typeId, name});
}

void EIGUnitDialog::buildBuildingRows()
{
    const SessionRelations& rel = gameSession->relations;
    const RecordHandle buildingType = unitTypeRecord(unitRecord);
    const std::vector<uint32_t>* categories = nullptr;
    for (const GoodsOfBuilding& g : goodsOfBuildings)
        if (buildingType && gameSession->isTypeOfType(buildingType, g.buildingType)) {
            categories = &g.categories;
            break;
        }
    resourceRows.clear();
    if (categories) {
        // Categories are walked back to front; since a later insert goes before an equal name,
        // rows with equal names end up in the table order of their categories.
        for (auto category = categories->rbegin(); category != categories->rend(); ++category)
            for (RecordHandle props = database->firstRecord(gameSession->tables.UnitProperties); props;
                 props = database->nextRecord(gameSession->tables.UnitProperties, props)) {
                const void* data = gameSession->getRecordData(props);
                if (readField(data, Fields::UnitProperties::UnitClass) != GoodClass)
                    continue;
                // The property's type is resolved again through its type value before isTypeOfType
                // compares it; a property without a type is skipped.
                const RecordHandle type = database->getParent(props, rel.unitType2property);
                const RecordHandle typeRecord =
                    type ? gameSession->findUnitType(readField(gameSession->getRecordData(type), Fields::UnitTypes::Type))
                         : 0;
                if (typeRecord && gameSession->isTypeOfType(typeRecord, *category))
                    insertRow(readField(data, Fields::UnitProperties::TypeId), displayName(props), false);
            }
        // A building listed in the table never consults its production list.
        return;
    }
    // Other buildings take their goods from what this building type makes for the owner's party
    // type; a missing party counts as party type 0.
    const RecordHandle owner = database->getParent(unitRecord, rel.Player2Unit);
    const RecordHandle party = gameSession->getPlayersParty(owner);
    const uint32_t partyType = party ? readField(gameSession->getRecordData(party), Fields::Parties::PartyType) : 0;
    GameSession::ProductionList products;
    gameSession->getProducts(products, buildingType, partyType);
    auto insertGood = [&](RecordHandle props) {
        if (props && readField(gameSession->getRecordData(props), Fields::UnitProperties::UnitClass) == GoodClass)
            insertRow(readField(gameSession->getRecordData(props), Fields::UnitProperties::TypeId), displayName(props),
                      true);
    };
    // A product that is itself a good becomes a row; otherwise each of its requirements that is a
    // good does. insertRow skips a good already listed by an earlier product.
    for (const auto& product : products) {
        const RecordHandle props = product.first;
        if (readField(gameSession->getRecordData(props), Fields::UnitProperties::UnitClass) == GoodClass) {
            insertGood(props);
            continue;
        }
        for (RecordHandle need : database->children(props, rel.who2requirements))
            insertGood(database->getParent(need, rel.what2requirements));
    }
}

void EIGUnitDialog::buildCavernRows()
{
    const SessionRelations& rel = gameSession->relations;
    resourceRows.clear();
    // A cavern yields one row at most: the property it provides, or an empty list when it provides
    // nothing.
    const RecordHandle provided = database->getParent(unitRecord, rel.provide);
    if (!provided)
        return;
    const RecordHandle type = database->getParent(provided, rel.unitType2property);
    const uint32_t typeId = type ? readField(gameSession->getRecordData(type), Fields::UnitTypes::Type)
                                 : readField(gameSession->getRecordData(provided), Fields::UnitProperties::TypeId);
    insertRow(typeId, displayName(provided), false);
}

// For a cavern every row shows the cavern's single amount; for a store the amount is looked up by
// the row's type id cut to 16 bits, and is 0 when no such type exists.
int32_t EIGUnitDialog::heldAmount(const ResourceRow& row)
{
    if (!storesGoods())
        return gameSession->getMineCavernResAmount(objectId);
    const RecordHandle resource = gameSession->findUnitTypeRecord(uint16_t(row.typeId));
    return resource ? gameSession->getResourceAmount(unitRecord, resource) : 0;
}

// With rebuild false the rows are kept and only the two list stores are refilled; addRes and
// removeRes do this after changing amounts.
void EIGUnitDialog::resetResourceList(bool rebuild)
{
    TraceScope scope("EIGUnitDialog::resetResourceList");
    if (rebuild) {
        if (!unitRecord || !typeProps || !gameSession || !database) {
            logPrintf("unit invalid...\n");
            return;
        }
        if (unitClass() == Fields::UnitClasses::Building)
            buildBuildingRows();
        else
            buildCavernRows();
    }
    if (storedResourcesStore)
        storedResourcesStore->clear();
    if (allResourcesStore)
        allResourcesStore->clear();
    // Every row enters "alle", but only rows with a nonzero amount enter "drin", so indices in
    // "drin" do not match resourceRows; removeRes repeats the same skip to map its selection back.
    for (const ResourceRow& row : resourceRows) {
        if (allResourcesStore)
            allResourcesStore->addItem(row.name, -1, 0, ListItemColour, nullptr, -1, nullptr, nullptr);
        const uint16_t amount = uint16_t(heldAmount(row));
        if (amount && storedResourcesStore) {
            char number[8];
            // Right-aligned to three digits; the buffer fits the five digits of any 16-bit amount.
            // Example: 7 gives "  7 Wood".
            std::snprintf(number, sizeof number, "%3d", int(amount));
            storedResourcesStore->addItem(std::string(number) + " " + row.name, -1, 0, ListItemColour, nullptr, -1,
                                          nullptr, nullptr);
        }
    }
    // With no rows, every goods control in the range is both deactivated and hidden.
    const bool shown = !resourceRows.empty();
    for (int32_t id = FirstGoodsControl; id <= LastGoodsControl; ++id)
        if (IGViewBase* view = control(id)) {
            view->setActive(shown);
            view->setVisible(shown);
        }
}

void EIGUnitDialog::addRes(uint8_t amount)
{
    TraceScope scope("EIGUnitDialog::addRes");
    if (!gameSession || !unitRecord)
        return;
    if (storesGoods()) {
        // The "alle" selection indexes resourceRows directly, since that list holds every row in
        // the same order.
        IGListBox* all = list(All);
        const int32_t i = all ? all->getSelection() : -1;
        if (i < 0 || i >= int32_t(resourceRows.size()))
            return;
        const ResourceRow& row = *std::next(resourceRows.begin(), i);
        const RecordHandle resource = gameSession->findUnitTypeRecord(uint16_t(row.typeId));
        if (!resource)
            return;
        const int32_t held = gameSession->getResourceAmount(unitRecord, resource);
        // Adds at most the room left under the store capacity of the selected unit's properties.
        // Example: capacity 20, 15 held, amount 10 gives room 5, so 5 are added; a store already
        // at or over capacity gets room 0.
        const int32_t room =
            std::max(0, int32_t(readField(typeProps, Fields::UnitProperties::StoreCapacity)) - held);
        gameSession->addResourceToUnit(unitRecord, resource, std::min<int32_t>(amount, room));
    } else {
        // A cavern takes the whole amount on top of its current one.
        gameSession->setMineCavernResAmount(objectId, gameSession->getMineCavernResAmount(objectId) + amount);
    }
    resetResourceList(false);
}

void EIGUnitDialog::removeRes(uint8_t amount)
{
    TraceScope scope("EIGUnitDialog::removeRes");
    if (!gameSession || !unitRecord)
        return;
    if (storesGoods()) {
        IGListBox* stored = list(Stored);
        const int32_t i = stored ? stored->getSelection() : -1;
        if (i < 0)
            return;
        // Walks the rows with the same nonzero filter "drin" was built with. Example: rows A 0, B
        // 4, C 2 show B then C; selection 1 reaches counted 2 at C.
        int32_t counted = 0;
        for (const ResourceRow& row : resourceRows) {
            const RecordHandle resource = gameSession->findUnitTypeRecord(uint16_t(row.typeId));
            if (!resource || gameSession->getResourceAmount(unitRecord, resource) == 0)
                continue;
            if (++counted == i + 1) {
                const int32_t held = gameSession->getResourceAmount(unitRecord, resource);
                // Never removes more than is held.
                gameSession->removeResourceFromUnit(unitRecord, resource, std::min<int32_t>(held, amount));
                break;
            }
        }
    } else {
        // The cavern amount is clamped at 0.
        gameSession->setMineCavernResAmount(objectId,
                                            std::max(0, gameSession->getMineCavernResAmount(objectId) - amount));
    }
    resetResourceList(false);
}
