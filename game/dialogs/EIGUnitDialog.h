// The property dialog of the one object selected on the editor map: a
// settler's marriage, children, dwelling and employer; a building's workers,
// residents and goods; a mine cavern's amount; a unit goal's type name. Every
// control writes into the game session at once; there is no OK and no undo.
#pragma once

#include "game/core/Point.h"
#include "game/db/DataBase.h"
#include "game/dialogs/EditorDialogBase.h"
#include "game/map/ObjectEntry.h"

#include <cstdint>
#include <list>
#include <string>

class IGButton;
class IGListBox;
class IGListItemStore;

class EIGUnitDialog : public EditorDialogBase {
public:
    enum PickMode : int32_t { PickNone = 0, PickDwelling = 1, PickEmployer = 2 };

    // One row behind the lists "alle" and "drin".
    struct ResourceRow {
        uint32_t typeId;
        std::string name;
    };

    EIGUnitDialog(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption, ObjectId objectId);
    ~EIGUnitDialog() override;

    void onNotify(IGViewBase* sender, int32_t code) override;

    // Shows another object; the same id changes nothing.
    void reset(ObjectId id);

    // Settler state.
    void setMarried(bool married);
    void setDwelling(RecordHandle building);
    void setEmployer(RecordHandle building);
    void setInBuilding(bool in);
    void setCheckBoxes();
    void saveChanges();
    // A free cell near the unit; false when none lies within the search limit.
    bool getFreePosNearUnit(RecordHandle unit, Point<int>& cell);

    // Goods of a building or a mine cavern.
    void resetResourceList(bool rebuild);
    void addRes(uint8_t amount);
    void removeRes(uint8_t amount);

    void setInfoLabels();
    // Scrolls to the related unit, selects it alone and shows it here.
    void gotoUnit(RecordHandle record);

    // The wished number of children: the selection of "kinder", which may
    // lie past its three items for a larger family.
    int32_t childrenSelection() const { return wishedChildren; }
    uint8_t unitClass() const;

    ObjectId objectId = 0;
    int32_t pickMode = PickNone;
    RecordHandle unitRecord = 0;
    const void* typeProps = nullptr;
    ObjectEntry* objectEntry = nullptr;
    IGListItemStore* childrenStore = nullptr;
    IGListItemStore* allResourcesStore = nullptr;
    IGListItemStore* storedResourcesStore = nullptr;
    std::list<ResourceRow> resourceRows;

private:
    // A deleted record keeps its handle but loses its data.
    static bool recordAlive(const DataBase& database, RecordHandle record);
    IGViewBase* control(int32_t id) const;
    IGButton* button(int32_t id) const;
    IGListBox* list(int32_t id) const;
    void setCaption(int32_t id, const std::string& text);
    void setChecked(int32_t id, bool on);
    bool isChecked(int32_t id) const;
    void showChildren(int32_t count);
    IGListItemStore* newListStore(int32_t listId);
    void takeDownMode();
    void fillSettler();
    void fillBuilding(uint8_t cls);
    // Marks a pick as pending (1 or 2) or ends it (0), with the cursor to match.
    void setPickMode(int32_t mode);
    void marriageClicked(IGButton* sender);
    void employerToggled(IGButton* sender);
    void dwellingToggled(IGButton* sender);
    RecordHandle createSpouse(RecordHandle settler, RecordHandle player);
    bool settlerMayMarry(RecordHandle unit);
    RecordHandle unitTypeRecord(RecordHandle unit);
    bool isOfType(RecordHandle unit, uint32_t type);
    uint8_t classOf(RecordHandle unit);
    RecordHandle familyOf(RecordHandle unit);
    void insertRow(uint32_t typeId, const std::string& name, bool skipSameType);
    void buildBuildingRows();
    void buildCavernRows();
    std::string displayName(RecordHandle properties);
    int32_t heldAmount(const ResourceRow& row);
    bool storesGoods() const;

    // The wish the settler controls show, kept here so that a description
    // lacking one of them never reads as a divorce.
    bool wishedMarried = false;
    int32_t wishedChildren = 0;
};
