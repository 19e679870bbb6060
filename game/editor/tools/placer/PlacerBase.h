// The base of the editor's four object placer panels: a list of object
// types beside the map whose chosen entry puts a building placer (or, for a
// wall, a wall placing state) on the map view, with the type's icon, two
// option toggles, an option list and a statistics button.
#pragma once

#include "game/db/DataBase.h"
#include "game/dialogs/EditorDialogBase.h"
#include "game/ui/IGListItemStore.h"
#include "game/ui/SkinColours.h"

#include <string>
#include <utility>
#include <vector>

class EIGStatistics;
class EditorEnvironment;
class GameSession;
class IGCoolButton;
class IGImage;
class IGImageResource;
class IGListBox;
class IGMapView;
class IGStaticText;

extern int32_t placerOptionSelection;
extern bool buildingOptionA;
extern bool buildingOptionB;
extern bool unitOption;
extern bool resourceTerrainOption;

class PlacerBase : public EditorDialogBase {
public:
    static constexpr int32_t Id = 20001;
    static constexpr int32_t TypeListId = 30;
    static constexpr int32_t OptionListId = 31;
    static constexpr int32_t OptionCaptionId = 32;
    static constexpr int32_t IconId = 23;
    static constexpr int32_t Toggle0Id = 35;
    static constexpr int32_t Toggle1Id = 36;
    static constexpr int32_t StatisticsId = 37;
    static constexpr int32_t ToggleCaptionId = 38;

    PlacerBase(Rect rect, EditorEnvironment* environment, bool showOptionList);
    ~PlacerBase() override;

    void onNotify(IGViewBase* sender, int32_t code) override;
    // Also when a panel has filled its list: the highlighted row is always the armed one.
    void restart();
    // The TypeId of the chosen entry, 0 when there is none; decides wallMode.
    uint16_t getListSelection();
    void setListSelection(const std::string& name);
    IGImageResource* getIcon(RecordHandle properties);
    // The lower-case icon file name of a type.
    std::string iconName(RecordHandle properties) const;
    void updateIcon();
    // The building placer's options word for a type.
    uint32_t placingOptions(RecordHandle properties) const;
    // Whether the properties record's unit type is of type n.
    bool isOfType(RecordHandle properties, uint32_t n) const;

    virtual void fillList() = 0;
    virtual void onOptional(int32_t which) = 0;
    virtual void doRefresh() = 0;

    EditorEnvironment* frame = nullptr;
    int32_t optionValue = 0;
    IGListBox* optionList = nullptr;
    IGListItemStore optionItems{13};
    IGStaticText* optionCaption = nullptr;
    IGImage* iconView = nullptr;
    bool wallMode = false;
    uint8_t placingPlayer = 0;
    IGCoolButton* statisticsButton = nullptr;
    IGListItemStore typeItems{13};
    IGListBox* typeList = nullptr;
    IGCoolButton* optionToggle0 = nullptr;
    IGCoolButton* optionToggle1 = nullptr;
    // The first toggle's caption, left of it; made only where the toggle shows. It dies with the panel.
    IGStaticText* toggleCaption = nullptr;
    std::vector<std::pair<std::string, std::string>> typeEntries;
    EIGStatistics* statisticsDialog = nullptr;

protected:
    // How a panel shows an option toggle: with its hint and checked state, hidden, or hidden and switched off.
    enum class Toggle { Shown, Hidden, Off };
    static void setToggle(IGCoolButton* button, Toggle how, unsigned hint, bool checked);
    // Writes a string-table text beside the first toggle, between the type list and the toggle's picture.
    void captionToggle(unsigned text);
    // What every panel's destructor does before the base's: remembers where
    // the panel stood and clears the status bar's tool.
    void leavePanel(Rect& remembered);
    // The refresh every panel shares: new placing player, refilled list, the selection kept within it.
    void refill(uint8_t player);
    // Empties the type list and its entries.
    void clearEntries();
    void addEntry(const std::string& typeName, const std::string& caption, uint16_t color = ListItemColour);
    // Type name and caption of a properties record as the lists show them.
    std::string typeName(RecordHandle properties) const;
    std::string captionOf(RecordHandle properties) const;
    uint8_t objectClass(RecordHandle properties) const;
    // The type id of a record: the Type of the unit type owning the first record of its name.
    uint32_t typeIdOf(RecordHandle properties) const;
    GameSession* session() const;
    IGMapView* mapView() const;

private:
    void removePlacingState();
    void openStatistics();
};
