// The modal chooser of the saved games one archive holds: it lists the map
// name of every 'head' entry and answers that entry's name at "ok", the empty
// text at "cancel". displayMissionListDialog owns it and runs it.
#pragma once

#include "game/dialogs/EditorDialogBase.h"
#include "game/savegame/MapHeader.h"
#include "game/ui/IGListItemStore.h"

#include <cstdint>
#include <string>
#include <vector>

class IGAlphaImage;
class IGComboBox;

struct MissionListEntry {
    MapHeader header;
    std::string entryName;
};

class MissionNameDialog : public EditorDialogBase {
public:
    MissionNameDialog(int32_t id, IGViewBase* parent, const Rect& rect, std::string path);
    ~MissionNameDialog() override;

    void onNotify(IGViewBase* sender, int32_t code) override;
    // Appends one entry per 'head' entry that opens and holds a whole header.
    void listMissions(std::string path);

    std::vector<MissionListEntry> missions;
    bool finished = false;
    std::string chosenName;
    IGAlphaImage* dialogView = nullptr;
    IGListItemStore itemStore{13};
    IGComboBox* missionBox = nullptr;
};

// The chosen 'head' entry's name, or the empty text; logged once per call.
std::string displayMissionListDialog(std::string path);
