// The unit dialog's modes, its controls and their notifications, closing,
// the information labels and the go-to buttons.
#include "game/dialogs/EIGUnitDialog.h"

#include "functional/dialog/DialogSymbolTable.h"
#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/DialogLoader.h"
#include "game/map/MapStore.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/state/EIGMapView.h"
#include "game/state/EditInGameState.h"
#include "game/state/ListSkin.h"
#include "game/ui/IGButton.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGListItemStore.h"
#include "game/ui/SkinColours.h"
#include "game/ui/MouseAnimation.h"

#include <string>

namespace {

// These are the ids that the symbols below give to the names used in the three description files.
enum ControlId : int32_t {
    Single = 100, Married = 101, Children = 102, Employer = 103, Dwelling = 104,
    EmployerPick = 105, DwellingPick = 106, EmployerGoto = 107, DwellingGoto = 108,
    Operator = 200, Families = 201, Inside = 202, Stored = 203, All = 204,
    Add10 = 205, Add1 = 206, Remove1 = 207, Remove10 = 208, StoredCap = 209, AllCap = 210,
    TakeOut = 211, PutIn = 212, NameLabel = 300, TribeLabel = 301, PlayerLabel = 302, TypeName = 400,
};

struct Symbol {
    const char* name;
    int32_t id;
};
// Registered before each loadDialog in reset and cleared after it.
constexpr Symbol symbols[] = {
    {"ledig", Single},          {"verheiratet", Married},   {"kinder", Children},     {"arbeit", Employer},
    {"wohnhaus", Dwelling},     {"arbeit_set", EmployerPick}, {"wohnhaus_set", DwellingPick},
    {"arbeit_goto", EmployerGoto}, {"wohnhaus_goto", DwellingGoto}, {"betreiber", Operator},
    {"familien", Families},     {"zuhause", Inside},        {"drin", Stored},         {"alle", All},
    {"l10", Add10},             {"l1", Add1},               {"r1", Remove1},          {"r10", Remove10},
    {"drincap", StoredCap},     {"allecap", AllCap},        {"raus", TakeOut},        {"rein", PutIn},
    {"fuckname", NameLabel},    {"fucktribe", TribeLabel},  {"fuckplayer", PlayerLabel}, {"unittype", TypeName},
};

constexpr const char* SettlerDialog = "eigunitdialog.dlg";
constexpr const char* BuildingDialog = "eigbuildingdialog.dlg";
constexpr const char* UnitGoalDialog = "eigunitgoaldialog.dlg";

// Resource buttons act on Pressed; the other buttons act on Clicked.
constexpr int32_t Pressed = 1;
constexpr int32_t Clicked = 2;
constexpr int32_t SelectionChanged = 10;
constexpr int32_t NormalCursor = 0;
constexpr int32_t PickCursor = 4;
constexpr int32_t ListItemHeight = 13;
constexpr unsigned PlayerLabelText = 38014;

// A class with no description file gives null, and reset then loads no controls.
const char* descriptionOf(uint8_t cls)
{
    switch (cls) {
    case Fields::UnitClasses::Person:
        return SettlerDialog;
    case Fields::UnitClasses::Building:
    case Fields::UnitClasses::MineCavern:
        return BuildingDialog;
    case 8:
    case 9:
        return UnitGoalDialog;
    default:
        return nullptr;
    }
}

} // namespace

EIGUnitDialog::EIGUnitDialog(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption,
                             ObjectId objectId)
    : EditorDialogBase(id, parent, rect, caption, true, true)
{
    TraceScope scope("EIGUnitDialog::EIGUnitDialog");
    // Without a session from the base, the current one is used, so the lookups in reset have data.
    if (!gameSession) {
        gameSession = currentGameSession();
        database = gameSession ? gameSession->database : nullptr;
    }
    dialogRoot = nullptr;
    // A new dialog has no object yet: even id 0 loads.
    this->objectId = ~objectId;
    reset(objectId);
}

EIGUnitDialog::~EIGUnitDialog()
{
    // takeDownMode can save the settler. Anything it throws is logged here so it does not leave
    // the destructor.
    try {
        if (dialogRoot) {
            takeDownMode();
            startMouseAnimation(NormalCursor);
        }
    } catch (...) {
        addTraceEntry("EIGUnitDialog::~EIGUnitDialog");
        logPrintf("EIGUnitDialog::~EIGUnitDialog: the settler could not be saved\n");
    }
    // The state's pointer is cleared only when it still names this dialog.
    if (EditInGameState* state = currentEditState(); state && state->unitDialog == this)
        state->unitDialog = nullptr;
    delete childrenStore;
    delete allResourcesStore;
    delete storedResourcesStore;
}

uint8_t EIGUnitDialog::unitClass() const
{
    return typeProps ? readField(typeProps, Fields::UnitProperties::UnitClass) : 0;
}

bool EIGUnitDialog::storesGoods() const
{
    // The class sits in bits 16..19 of typeId. For example, 0x0002ABCD gives class 2. reset uses
    // the same extraction for caverns.
    return objectEntry && ((objectEntry->typeId >> 16) & 0xF) == Fields::UnitClasses::Building;
}

IGViewBase* EIGUnitDialog::control(int32_t id) const
{
    return dialogRoot ? dialogRoot->childFromID(id) : nullptr;
}

IGButton* EIGUnitDialog::button(int32_t id) const
{
    return dynamic_cast<IGButton*>(control(id));
}

IGListBox* EIGUnitDialog::list(int32_t id) const
{
    return dynamic_cast<IGListBox*>(control(id));
}

void EIGUnitDialog::setCaption(int32_t id, const std::string& text)
{
    if (auto* view = dynamic_cast<IGCaptionView*>(control(id)))
        view->caption = text;
}

void EIGUnitDialog::setChecked(int32_t id, bool on)
{
    // Only toggle buttons can end up checked.
    if (IGButton* b = button(id))
        b->checked = on && b->toggle;
}

bool EIGUnitDialog::isChecked(int32_t id) const
{
    IGButton* b = button(id);
    return b && b->checked;
}

// The dialog owns the store even when the list control is missing; takeDownMode and the destructor
// delete it.
IGListItemStore* EIGUnitDialog::newListStore(int32_t listId)
{
    auto* store = new (TRACKED("EIGUnitDialog::EIGUnitDialog IGListItemStore")) IGListItemStore(ListItemHeight);
    if (IGListBox* box = list(listId)) {
        box->setItemStore(store);
        box->setShowFrame(true, ListFrameColour);
        skinScrollBar(box->slider, false);
    }
    return store;
}

void EIGUnitDialog::showChildren(int32_t count)
{
    wishedChildren = count;
    // A count past the items keeps the wish but selects no row.
    if (IGListBox* box = list(Children))
        box->setSelection(childrenStore && count < childrenStore->getItemCount() ? count : -1);
}

void EIGUnitDialog::takeDownMode()
{
    // By the stores the mode made, not by the class, which the data may change meanwhile.
    if (childrenStore) {
        // Only fillSettler makes childrenStore, so only settler mode saves here, and it does so
        // before its store goes.
        saveChanges();
        delete childrenStore;
        childrenStore = nullptr;
    }
    delete allResourcesStore;
    allResourcesStore = nullptr;
    delete storedResourcesStore;
    storedResourcesStore = nullptr;
}

void EIGUnitDialog::reset(ObjectId id)
{
    TraceScope scope("EIGUnitDialog::reset");
    // The same id keeps the dialog as it is. Otherwise the old mode is taken down, saving a
    // settler, before its controls are deleted.
    if (id == objectId)
        return;
    if (dialogRoot) {
        takeDownMode();
        startMouseAnimation(NormalCursor);
        delete dialogRoot;
    }
    dialogRoot = nullptr;
    pickMode = PickNone;
    typeProps = nullptr;
    objectId = id;
    wishedChildren = 0;
    wishedMarried = false;
    objectEntry = gameSession ? gameSession->mapStore.getObject(id) : nullptr;
    unitRecord = objectEntry ? objectEntry->recordHandle : 0;
    if (unitRecord && database) {
        // A mine cavern's own record serves as its properties; other units take the record they
        // are linked to through Property2Unit.
        const bool cavern = ((objectEntry->typeId >> 16) & 0xF) == Fields::UnitClasses::MineCavern;
        const RecordHandle props =
            cavern ? unitRecord : database->getParent(unitRecord, gameSession->relations.Property2Unit);
        typeProps = props ? database->getRecordData(props) : nullptr;
    }
    for (const Symbol& s : symbols)
        registerDialogSymbol(s.name, s.id);
    const uint8_t cls = unitClass();
    if (const char* file = typeProps ? descriptionOf(cls) : nullptr) {
        const Rect area{0, 16, rect.width, rect.height};
        dialogRoot = loadDialog(file, this, &area);
        if (cls == 8 || cls == 9)
            setCaption(TypeName, readText(typeProps, Fields::UnitProperties::Name));
        else if (cls == Fields::UnitClasses::Person)
            fillSettler();
        else
            fillBuilding(cls);
    }
    clearDialogSymbols();
}

void EIGUnitDialog::fillSettler()
{
    childrenStore = newListStore(Children);
    // Row n means n children, so a selection index is a child count.
    for (const char* item : {"0", "1", "2"})
        childrenStore->addItem(item, -1, 0, ListItemColour, nullptr, -1, nullptr, nullptr);
    const RecordHandle family = familyOf(unitRecord);
    const uint32_t members = family ? database->getChildCount(family, gameSession->relations.family2unit) : 0;
    // Two or more family members means married, and the members beyond two are children. For
    // example, 4 members gives married with 2 children; 0 or 1 gives single with none.
    if (members > 1) {
        setMarried(true);
        showChildren(int32_t(members - 2));
    } else {
        setMarried(false);
        showChildren(0);
    }
    const SessionRelations& rel = gameSession->relations;
    setChecked(Dwelling, family && database->getParent(family, rel.dwelling2family));
    setChecked(Employer, database->getParent(unitRecord, rel.Employer2Unit) != 0);
    // The marriage controls take input only when the settler may marry.
    const bool mayMarry = settlerMayMarry(unitRecord);
    for (int32_t id : {Single, Married, Children})
        if (IGViewBase* view = dialogControl(dialogRoot, id, SettlerDialog))
            view->setActive(mayMarry);
    setInfoLabels();
}

void EIGUnitDialog::fillBuilding(uint8_t cls)
{
    allResourcesStore = newListStore(All);
    storedResourcesStore = newListStore(Stored);
    // A cavern has no operator or inhabitants to edit, and it gets no check boxes or labels; only
    // its resource lists are filled.
    if (cls == Fields::UnitClasses::MineCavern) {
        for (int32_t id : {Operator, Inside})
            if (IGViewBase* view = dialogControl(dialogRoot, id, BuildingDialog))
                view->setActive(false);
    } else {
        setCheckBoxes();
        setInfoLabels();
    }
    resetResourceList(true);
}

void EIGUnitDialog::setPickMode(int32_t mode)
{
    pickMode = mode;
    startMouseAnimation(mode == PickNone ? NormalCursor : PickCursor);
}

void EIGUnitDialog::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("EIGUnitDialog::onNotify");
    if (!sender)
        return;
    const SessionRelations* rel = gameSession ? &gameSession->relations : nullptr;
    switch (sender->id) {
    case Single:
        if (code == Clicked) {
            setMarried(false);
            saveChanges();
        }
        break;
    case Married:
        if (code == Clicked)
            marriageClicked(dynamic_cast<IGButton*>(sender));
        break;
    case Children:
        // The wish is stored before saveChanges, which reads it.
        if (code == SelectionChanged) {
            if (IGListBox* box = dynamic_cast<IGListBox*>(sender))
                wishedChildren = box->getSelection();
            saveChanges();
        }
        break;
    case Employer:
        if (code == Clicked)
            employerToggled(dynamic_cast<IGButton*>(sender));
        break;
    case Dwelling:
        if (code == Clicked)
            dwellingToggled(dynamic_cast<IGButton*>(sender));
        break;
    case EmployerPick:
        // A second click on the same pick button leaves pick mode.
        if (code == Clicked)
            setPickMode(pickMode == PickEmployer ? PickNone : PickEmployer);
        break;
    case DwellingPick:
        if (code == Clicked)
            setPickMode(pickMode == PickDwelling ? PickNone : PickDwelling);
        break;
    case EmployerGoto:
        if (code == Clicked && rel && database)
            gotoUnit(database->getParent(unitRecord, rel->Employer2Unit));
        break;
    case DwellingGoto:
        if (code == Clicked && rel && database) {
            const RecordHandle family = familyOf(unitRecord);
            gotoUnit(family ? database->getParent(family, rel->dwelling2family) : 0);
        }
        break;
    case Add10:
    case Add1:
        if (code == Pressed)
            addRes(sender->id == Add10 ? 10 : 1);
        break;
    case Remove1:
    case Remove10:
        if (code == Pressed)
            removeRes(sender->id == Remove10 ? 10 : 1);
        break;
    case TakeOut:
    case PutIn:
        if (code == Pressed)
            setInBuilding(sender->id == PutIn);
        break;
    default:
        break;
    }
}

void EIGUnitDialog::marriageClicked(IGButton* sender)
{
    const ObjectEntry* object = gameSession ? gameSession->mapStore.getObject(objectId) : nullptr;
    RecordHandle unit = object ? object->recordHandle : 0;
    // Only a Units-table record of class Person goes on.
    if (unit && database->getRecordTable(unit) != gameSession->tables.Units)
        unit = 0;
    if (!unit || classOf(unit) != Fields::UnitClasses::Person)
        return;
    if (settlerMayMarry(unit)) {
        setMarried(true);
        saveChanges();
    } else if (sender) {
        // Flips the checked state back for toggle buttons; a button that is not a toggle ends
        // unchecked.
        sender->checked = !sender->checked && sender->toggle;
    }
}

void EIGUnitDialog::employerToggled(IGButton* sender)
{
    // A click that checks the box links nothing here. The box is unchecked again and pick mode
    // starts. A click that unchecks it removes the employer link and leaves pick mode.
    if (sender && sender->checked) {
        sender->checked = false;
        setPickMode(PickEmployer);
        return;
    }
    const SessionRelations& rel = gameSession->relations;
    if (database->getParent(unitRecord, rel.Employer2Unit))
        database->unlink(rel.Employer2Unit, unitRecord, true);
    gameSession->setUnitsEmployer(unitRecord, 0, true);
    if (sender)
        sender->checked = false;
    setPickMode(PickNone);
}

void EIGUnitDialog::dwellingToggled(IGButton* sender)
{
    // Same as employerToggled, but unchecking unlinks the family from its dwelling.
    if (sender && sender->checked) {
        sender->checked = false;
        setPickMode(PickDwelling);
        return;
    }
    const SessionRelations& rel = gameSession->relations;
    const RecordHandle family = familyOf(unitRecord);
    if (family && database->getParent(family, rel.dwelling2family))
        database->unlink(rel.dwelling2family, family, true);
    setPickMode(PickNone);
}

void EIGUnitDialog::setInfoLabels()
{
    TraceScope scope("EIGUnitDialog::setInfoLabels");
    if (!typeProps || !gameSession)
        return;
    const SessionRelations& rel = gameSession->relations;
    setCaption(NameLabel, loadTableString(readField(typeProps, Fields::UnitProperties::NameTextId)));
    const RecordHandle owner = database->getParent(unitRecord, rel.Player2Unit);
    const RecordHandle tribe = owner ? database->firstChild(owner, rel.player2tribe) : 0;
    const std::string ownerName = owner ? readText(gameSession->getRecordData(owner), Fields::Players::Name) : "";
    const std::string tribeName =
        tribe ? loadTableString(readField(gameSession->getRecordData(tribe), Fields::Tribes::TextId)) : "";
    // With no owner both parts are empty, giving " ()".
    setCaption(TribeLabel, ownerName + " (" + tribeName + ")");
    // The table text followed by the type's InfoValue number.
    setCaption(PlayerLabel, std::string(loadTableString(PlayerLabelText)) +
                                std::to_string(readField(typeProps, Fields::UnitProperties::InfoValue)));
}

void EIGUnitDialog::gotoUnit(RecordHandle record)
{
    TraceScope scope("EIGUnitDialog::gotoUnit");
    // Without a target, or one the map does not know, the dialog stays on its object.
    if (!gameSession || !database || !recordAlive(*database, record))
        return;
    const ObjectId target = gameSession->getUnitsObjectId(record);
    if (!target || !gameSession->mapStore.getObject(target))
        return;
    Point<int> cell;
    gameSession->getUnitsPosition(cell, record);
    EditInGameState* state = currentEditState();
    if (EIGMapView* view = state ? state->getMapView() : nullptr) {
        // For example, cell (3, 5) scrolls to (16512, 256).
        const float position[2] = {float((cell.y - cell.x) * 64 + 16384), float((cell.x + cell.y) * 32)};
        view->setScrollPosition(position);
    }
    gameSession->clearSelection();
    gameSession->addSelection(target);
    // The dialog switches to the target object. reset saves the current settler before it loads
    // the new one.
    reset(target);
}
