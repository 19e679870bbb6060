/*
 * Builds the placer panel's controls and keeps the type list, its entries and the armed map
 * placement in step. A subclass fills the list through clearEntries and addEntry, and restart
 * turns the highlighted entry into a properties record through getListSelection. restart then arms
 * either a wall placing state on the map view or a building placer with an owner and an options
 * word. onNotify routes list changes, toggle presses, option changes and the statistics button.
 * The option flags at file scope are shared by every panel and outlive any one of them, so a newly
 * opened panel starts from the last choice.
 */
#include "game/editor/tools/placer/PlacerBase.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/editor/EIGStatistics.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/tools/placer/BuildingPlacerServices.h"
#include "game/editor/tools/wall/IGWallPlaceMapViewState.h"
#include "game/mapview/IGMapView.h"
#include "game/session/GameSession.h"
#include "game/session/RecordFields.h"
#include "game/state/EditInGameState.h"
#include "game/ui/FontCache.h"
#include "game/ui/ImageCache.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGStaticText.h"
#include "game/ui/SkinColours.h"
#include "platform/AsciiCase.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <list>

// Read again by each new panel's constructor; resourceTerrainOption is also read by the building
// placer's brush mode at the moment it places.
int32_t placerOptionSelection = 0;
bool buildingOptionA = true;
bool buildingOptionB = false;
bool unitOption = false;
bool resourceTerrainOption = false;

namespace {


} // namespace

// Shown checks the button only when it is a toggle button; Hidden only hides it; Off also calls
// IGViewBase::setActive(false) directly rather than through any override.
void PlacerBase::setToggle(IGCoolButton* button, Toggle how, unsigned hint, bool checked)
{
    switch (how) {
    case Toggle::Shown:
        button->setHint(loadTableString(hint));
        button->checked = button->toggle && checked;
        break;
    case Toggle::Hidden:
        button->setVisible(false);
        break;
    case Toggle::Off:
        button->setVisible(false);
        button->IGViewBase::setActive(false);
        break;
    }
}

void PlacerBase::captionToggle(unsigned text)
{
    const Rect box = optionToggle0->rect;
    // The caption runs from 3 px right of the type list to 2 px left of the toggle: with the list
    // at 15+145 and a 300 px wide panel (toggle at 255), left is 163 and the width is 90.
    const int32_t left = typeList->rect.x + typeList->rect.width + 3;
    // A second call only changes the text, so a panel may retitle the toggle without making
    // another view.
    if (toggleCaption) {
        toggleCaption->caption = loadTableString(text);
        return;
    }
    toggleCaption =
        new IGStaticText(ToggleCaptionId, this, Rect{left, box.y, box.x - 2 - left, 32}, loadTableString(text));
    toggleCaption->horizontalAlignment = 2;
    toggleCaption->textColor = 0xFFFF;
    toggleCaption->font = barFont;
}

void PlacerBase::leavePanel(Rect& remembered)
{
    // Only the position is kept, not the size.
    remembered.x = rect.x;
    remembered.y = rect.y;
    resetEditorStatusbarTool("");
}

PlacerBase::PlacerBase(Rect r, EditorEnvironment* environment, bool showOptionList)
    : EditorDialogBase(Id, environment ? environment->rootView() : nullptr, r, "", false, true), frame(environment)
{
    TraceScope scope("PlacerBase::PlacerBase");
    const int32_t w = r.width, h = r.height;
    typeList = new IGListBox(TypeListId, this, Rect{15, 38, 145, 340}, 0, true);
    typeList->setItemStore(&typeItems);
    typeList->setShowFrame(true, ListFrameColour);
    typeList->setSelection(0);
    typeList->font = barFont;
    iconView = new IGImage(IconId, this, Rect{165, 150, 70, 90}, "");
    // Both toggles are built in one loop, at y 42 and 85, 45 px in from the right edge.
    for (IGCoolButton** toggle : {&optionToggle0, &optionToggle1}) {
        const int32_t y = toggle == &optionToggle0 ? 42 : 85;
        *toggle = new IGCoolButton(toggle == &optionToggle0 ? Toggle0Id : Toggle1Id, this,
                                   Rect{w - 45, y, 38, 38}, true, "");
        (*toggle)->standardPicture = loadImage("button-accept-nrm.tga");
        (*toggle)->onOverlayPicture = loadImage("button-accept-hov.tga");
    }
    statisticsButton = new IGCoolButton(StatisticsId, this, Rect{w - 52, h - 65, 47, 40}, "");
    statisticsButton->setHint(loadTableString(60133));
    statisticsButton->standardPicture = loadImage("buttaudshow_norm.tga");
    statisticsButton->pressedPicture = loadImage("buttaudshow_norm.tga");
    optionList = new IGListBox(OptionListId, this, Rect{170, 90, 45, 58}, 0, true);
    optionList->setShowFrame(true, OptionsFrameColour);
    optionList->font = loadFont("arn_w");
    // Over its list, also where the panel is wider than the list's place assumes.
    optionCaption = new IGStaticText(OptionCaptionId, this, Rect{170, 75, 95, 15}, loadTableString(41116));
    optionCaption->textColor = 0xFFFF;
    optionCaption->font = barFont;
    optionList->setItemStore(&optionItems);
    // Four fixed entries, one per string-table text from 41143 to 41146.
    for (unsigned text = 41143; text <= 41146; ++text)
        optionItems.addItem(loadTableString(text), -1, 0, ListItemColour, nullptr, 0, nullptr, nullptr);
    // Taken from the global selection so the option list shows the same row in every panel; each
    // subclass decides whether it also copies it into optionValue.
    optionList->setSelection(placerOptionSelection);
    // Without the option list, both it and its caption are hidden and made inactive.
    if (!showOptionList) {
        for (IGViewBase* view : {static_cast<IGViewBase*>(optionList), static_cast<IGViewBase*>(optionCaption)}) {
            view->setActive(false);
            view->setVisible(false);
        }
    }
}

PlacerBase::~PlacerBase()
{
    // Any exception is caught and only traced, so nothing escapes the destructor.
    try {
        // An open statistics dialog would write into this panel when it closes: it goes first.
        if (EIGStatistics* dialog = statisticsDialog) {
            statisticsDialog = nullptr;
            dialog->detachPanel();
            delete dialog;
        }
        // Run before the member views go away, so the map view holds no placer for this panel
        // afterwards.
        removePlacingState();
        delete iconView;
        iconView = nullptr;
        // The item stores are members and are destroyed before the base destructor, so both lists
        // are detached from them first.
        typeList->setItemStore(nullptr);
        optionList->setItemStore(nullptr);
        typeEntries.clear();
    } catch (...) {
        addTraceEntry("PlacerBase::~PlacerBase");
    }
}

GameSession* PlacerBase::session() const
{
    return frame ? frame->gameSession : nullptr;
}

IGMapView* PlacerBase::mapView() const
{
    return frame ? frame->mapView() : nullptr;
}

// Relies on wallMode still matching what restart armed; a wall placing state is popped from the
// map view, and anything else is a building placer.
void PlacerBase::removePlacingState()
{
    if (wallMode) {
        if (IGMapView* view = mapView())
            view->popMapViewState();
    } else {
        destroyCurrentBuildingPlacer();
    }
}

void PlacerBase::refill(uint8_t player)
{
    // The old placer goes before the list changes, so it never outlives the entry it was armed
    // for.
    destroyCurrentBuildingPlacer();
    placingPlayer = player;
    const int32_t s = typeList->getSelection();
    fillList();
    const int32_t n = int32_t(typeEntries.size());
    // The old row is kept but clamped to the new length: row 7 with 5 entries becomes 4, and with
    // no entries -1, which restart then ignores.
    typeList->setSelection(s < n - 1 ? s : n - 1);
    restart();
}

void PlacerBase::clearEntries()
{
    typeItems.clear();
    typeEntries.clear();
}

// The entries and the list items are appended together, so row i of the list is always
// typeEntries[i].
void PlacerBase::addEntry(const std::string& name, const std::string& caption, uint16_t color)
{
    typeEntries.emplace_back(name, caption);
    typeItems.addItem(caption, -1, 0, color, nullptr, 0, nullptr, nullptr);
}

std::string PlacerBase::typeName(RecordHandle properties) const
{
    GameSession* s = session();
    return s && properties ? readText(s->getRecordData(properties), Fields::UnitProperties::Name) : std::string();
}

std::string PlacerBase::captionOf(RecordHandle properties) const
{
    GameSession* s = session();
    if (!s || !properties)
        return {};
    return loadTableString(readField(s->getRecordData(properties), Fields::UnitProperties::NameTextId));
}

uint8_t PlacerBase::objectClass(RecordHandle properties) const
{
    GameSession* s = session();
    return s && properties ? readField(s->getRecordData(properties), Fields::UnitProperties::UnitClass) : 0;
}

bool PlacerBase::isOfType(RecordHandle properties, uint32_t n) const
{
    GameSession* s = session();
    if (!s || !s->database || !properties)
        return false;
    // Goes from the properties record to its owning unit type, reads that type's Type, finds that
    // unit type again and asks the session whether it is of type n.
    const RecordHandle owner = s->database->getParent(properties, s->relations.unitType2property);
    if (!owner)
        return false;
    const uint16_t type = readField(s->getRecordData(owner), Fields::UnitTypes::Type);
    return s->isTypeOfType(s->findUnitType(type), n);
}

uint32_t PlacerBase::typeIdOf(RecordHandle properties) const
{
    GameSession* s = session();
    if (!s || !s->database || !properties)
        return 0;
    // Looked up by name, so of several properties records sharing a name, the first found decides
    // the result.
    const RecordHandle first = s->findByNameIndex(typeName(properties).c_str());
    const RecordHandle owner = first ? s->database->getParent(first, s->relations.unitType2property) : 0;
    return owner ? readField(s->getRecordData(owner), Fields::UnitTypes::Type) : 0;
}

uint16_t PlacerBase::getListSelection()
{
    TraceScope scope("PlacerBase::getListSelection");
    const int32_t index = typeList->getSelection();
    // 0 when the list is empty or inactive or when the row has no entry.
    if (typeItems.getItemCount() == 0 || !typeList->active || index < 0 || size_t(index) >= typeEntries.size())
        return 0;
    GameSession* s = session();
    if (!s || !s->database)
        return 0;
    const std::string& name = typeEntries[size_t(index)].first;
    RecordHandle properties = 0;
    // With an option set, the entry holds a unit type name and the first properties child of that
    // type is used; otherwise the name is looked up in the session's name index.
    if (optionValue != 0) {
        const RecordHandle unitType = s->database->findByString(s->indexes.Types_Name, name.c_str());
        properties = unitType ? s->database->firstChild(unitType, s->relations.unitType2property) : 0;
    } else {
        properties = s->findByNameIndex(name.c_str());
    }
    if (!properties) {
        logPrintf("Warning: couldnt find props when should have been found\n");
        return 0;
    }
    // A side effect callers rely on: restart and removePlacingState both branch on wallMode.
    wallMode = isOfType(properties, supertypes::Walls);
    return readField(s->getRecordData(properties), Fields::UnitProperties::TypeId);
}

uint32_t PlacerBase::placingOptions(RecordHandle properties) const
{
    const uint8_t cls = objectClass(properties);
    uint32_t options = 0;
    // Bit 1 only for class 2 with buildingOptionA.
    if (buildingOptionA && cls == 2)
        options |= 1;
    // A class 2 type that is no Monument gets bit 2 with buildingOptionB, and also bit 4 unless it
    // is a Palace.
    if (buildingOptionB && cls == 2 && !isOfType(properties, types::Monument)) {
        options |= 2;
        if (!isOfType(properties, types::Palace))
            options |= 4;
    }
    if (unitOption && cls == 1)
        options |= 0x1C;
    // Clears bits 4, 8 and 16 for these types: a class 2 King with both options gives 7, which
    // becomes 3.
    if (isOfType(properties, types::Palace) || isOfType(properties, types::King) ||
        isOfType(properties, types::Guard))
        options &= ~0x1Cu;
    return options;
}

void PlacerBase::restart()
{
    TraceScope scope("PlacerBase::restart");
    // The previous placement is always removed first, even when nothing new can be armed below.
    removePlacingState();
    if (typeItems.getItemCount() == 0 || typeList->getSelection() < 0)
        return;
    const uint16_t id = getListSelection();
    GameSession* s = session();
    if (id == 0 || !s)
        return;
    const RecordHandle properties = s->findUnitTypeRecord(id);
    if (!properties)
        return;
    updateIcon();
    // A Palisade gets wall type 0, a Rampart 2 and any other wall 255.
    if (wallMode) {
        const uint8_t wallType = isOfType(properties, supertypes::Palisade) ? 0
                                 : isOfType(properties, supertypes::Rampart) ? 2
                                                                            : 255;
        startWallPlacer(mapView(), wallType, s->getPlayer(placingPlayer));
        return;
    }
    // Class 5 objects are owned by player 2; all others by the panel's placing player.
    const uint8_t owner = objectClass(properties) == 5 ? 2 : placingPlayer;
    createNewBuildingPlacer(id, frame ? frame->state : nullptr, owner, optionValue,
                            int32_t(placingOptions(properties)));
}

void PlacerBase::setListSelection(const std::string& name)
{
    TraceScope scope("PlacerBase::setListSelection");
    // The scroll offset is the number of rows passed times the first row's height; a row matches
    // by its caption or its type name.
    int32_t y = 0;
    for (size_t i = 0; i < typeEntries.size(); ++i) {
        if (typeEntries[i].second == name || typeEntries[i].first == name) {
            typeList->setSelection(int32_t(i));
            typeList->scrollTo(y);
            return;
        }
        y += typeItems.getItemHeight(0);
    }
}

std::string PlacerBase::iconName(RecordHandle properties) const
{
    GameSession* s = session();
    if (!s || !properties)
        return {};
    const auto* data = static_cast<const char*>(s->getRecordData(properties));
    const std::string n = typeName(properties);
    std::string name;
    if (isOfType(properties, supertypes::Knights)) {
        // A knight's icon joins the first 7 characters of the name, up to 3 characters stored 8
        // bytes past the start of the Name field, and "a".
        const char* after = data + Fields::UnitProperties::Name.info.offset + 8;
        std::string tail(after, strnlen(after, 3));
        name = n.substr(0, 7) + tail + "a";
    } else if (isOfType(properties, supertypes::Walls)) {
        // A wall's icon is "i", wall1 for a Palisade or wall2 otherwise, then the name's last 3
        // characters (the whole name when it is shorter).
        name = std::string("i") + (isOfType(properties, supertypes::Palisade) ? "wall1" : "wall2") +
               n.substr(n.size() < 3 ? 0 : n.size() - 3);
    } else {
        switch (objectClass(properties)) {
        case 2:
            name = "i" + n;
            break;
        case 1: {
            bool adult = false;
            // Class 1 types of any of these types get the name plus "a"; other class 1 types get
            // "p" before the name.
            for (uint32_t t : {types::King, types::Apprentice, 78u, types::UnskilledWorker, types::Archer, 231u, 77u})
                if (isOfType(properties, t)) {
                    adult = true;
                    break;
                }
            name = adult ? n + "a" : "p" + n;
            break;
        }
        default:
            name = "s" + n;
            break;
        }
    }
    // Every name ends in ".tga" and is lower-cased: a class 2 type named "Farm" gives "ifarm.tga".
    name += ".tga";
    return platform::asciiLower(name);
}

IGImageResource* PlacerBase::getIcon(RecordHandle properties)
{
    TraceScope scope("PlacerBase::getIcon");
    return loadImage(iconName(properties));
}

void PlacerBase::updateIcon()
{
    if (typeList->getSelection() < 0)
        return;
    const uint16_t id = getListSelection();
    GameSession* s = session();
    const RecordHandle properties = id && s ? s->findUnitTypeRecord(id) : 0;
    if (properties)
        iconView->setImage(getIcon(properties));
}

void PlacerBase::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("PlacerBase::onNotify");
    if (!sender)
        return;
    switch (sender->id) {
    // Lists report code 10 and buttons code 2; any other code is ignored.
    case TypeListId:
        if (code == 10)
            restart();
        break;
    case Toggle0Id:
        if (code == 2)
            onOptional(0);
        break;
    case Toggle1Id:
        if (code == 2)
            onOptional(1);
        break;
    case OptionListId:
        if (code == 10) {
            // The choice goes to both the panel and the global; doRefresh comes last because a
            // player panel may delete itself there.
            optionValue = optionList->getSelection();
            placerOptionSelection = optionValue;
            doRefresh();
        }
        break;
    case StatisticsId:
        if (code == 2)
            openStatistics();
        break;
    default:
        break;
    }
}

void PlacerBase::openStatistics()
{
    // The statistics get the type names in list order.
    std::list<std::string> keys;
    for (const auto& entry : typeEntries)
        keys.push_back(entry.first);
    const Rect r{editorScreenRect.width / 2 - 110, editorScreenRect.height / 2 - 150, 220, 300};
    // Any open dialog is deleted before a new one is made, so at most one belongs to the panel.
    if (EIGStatistics* old = statisticsDialog) {
        statisticsDialog = nullptr;
        delete old;
    }
    GameSession* s = session();
    const RecordHandle player = s ? s->getPlayer(placingPlayer) : 0;
    statisticsDialog = new EIGStatistics(id + 1, r, frame, std::move(keys), player, this);
}
