// A read-only dialog that a placer panel opens: for the panel's player,
// every listed unit and building type it owns with its count, and its
// numbers of characters and buildings.
#pragma once

#include "game/db/DataBase.h"
#include "game/dialogs/EditorDialogBase.h"
#include "game/ui/IGListItemStore.h"

#include <list>
#include <string>

class EditorEnvironment;
class IGCounter;
class IGListBox;
class PlacerBase;

class EIGStatistics : public EditorDialogBase {
public:
    static constexpr int32_t UnitListId = 100;
    static constexpr int32_t BuildingListId = 101;
    static constexpr int32_t CharactersId = 103;
    static constexpr int32_t BuildingsId = 104;

    EIGStatistics(int32_t id, Rect rect, EditorEnvironment* environment, std::list<std::string> typeKeys,
                  RecordHandle player, PlacerBase* panel);
    ~EIGStatistics() override;

    void onNotify(IGViewBase* sender, int32_t code) override;
    // The panel is going away first: the dialog no longer reaches it.
    void detachPanel() { panel_ = nullptr; }

    IGViewBase* root = nullptr;
    RecordHandle player = 0;
    IGListItemStore unitItems{13};
    IGListItemStore buildingItems{13};
    IGListBox* unitList = nullptr;
    IGListBox* buildingList = nullptr;
    IGCounter* characters = nullptr;
    IGCounter* buildings = nullptr;

private:
    PlacerBase* panel_;
};
