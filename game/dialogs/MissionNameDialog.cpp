/*
 * Lists the saved games of one archive in a modal chooser and returns the picked entry's name. The
 * constructor calls listMissions, which keeps each 'head' entry whose map header reads whole. It
 * then adds the map names to the item store in the same order, so a combo-box row index is also an
 * index into missions. onNotify reads that row at "ok" and sets finished. displayMissionListDialog
 * builds the dialog and lets runChooser return the answer.
 */
#include "game/dialogs/MissionNameDialog.h"

#include "functional/framework/Game.h"
#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/EntryReader.h"
#include "game/dialogs/CmpFileDialog.h"
#include "game/dialogs/IGEditMessageBox.h"
#include "game/savegame/SaveEntries.h"
#include "game/ui/IGComboBox.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/SkinColours.h"
#include "zk3archive/Archive.h"

#include <utility>

namespace {

constexpr uint32_t HEAD_TAG = makeArchiveTag('h', 'e', 'a', 'd');
// The list box's notification code for a pick, as the combo box below tests it.
constexpr int32_t LIST_PICKED = 10;

// Two saved games may bear the same map name. The combo box selects the first
// row holding the text it shows, which would hand back the first game's
// entry for a pick of the second: the row the user picked is put back.
class MissionComboBox : public IGComboBox {
public:
    using IGComboBox::IGComboBox;
    void onNotify(IGViewBase* sender, int32_t code) override
    {
        const bool pick = sender == listBox && code == LIST_PICKED;
        // Read before the base handler, which may move the selection to the first row with the
        // same text.
        const int32_t picked = pick ? listBox->getSelection() : -1;
        // The base handler may destroy the box, so no member is touched afterwards unless the
        // guard still finds it alive.
        ViewLifeGuard self(this);
        IGComboBox::onNotify(sender, code);
        if (!self.alive() || picked < 0 || picked >= itemStore->getItemCount())
            return;
        // Restored only while the shown text is still that row's text.
        if (itemStore->getItemText(picked) == getText())
            listBox->setSelection(picked);
    }
};

} // namespace

MissionNameDialog::MissionNameDialog(int32_t id, IGViewBase* parent, const Rect& rect, std::string path)
    : EditorDialogBase(id, parent, rect, "", true, false)
{
    TraceScope scope("MissionNameDialog::MissionNameDialog");
    dialogView = loadChooserDescription(this, Rect{0, 0, 340, 224}, finished);
    missionBox = new (TRACKED("MissionNameDialog::MissionNameDialog IGComboBox"))
        MissionComboBox(CmpFileDialog::LIST_ID, this, Rect{40, 60, 180, 90}, 16, 0);
    missionBox->setItemStore(&itemStore, true);
    logPrintf("searching for files in directory: %s\n", path.c_str());
    listMissions(path);
    const Point<int> noOffset{0, 0};
    for (const MissionListEntry& mission : missions)
        itemStore.addItem(mission.header.mapName, -1, 0, ListItemColour, nullptr, -1, nullptr, &noOffset);
    // An archive with no usable entry leaves no selection, so "ok" then returns the empty name.
    if (!missions.empty())
        missionBox->setSelection(0, true);
    showFolderName(dialogView, path);
}

MissionNameDialog::~MissionNameDialog()
{
    // The combo box refers to the store, which dies before the child views.
    delete missionBox;
}

void MissionNameDialog::listMissions(std::string path)
{
    TraceScope scope("MissionNameDialog::listMissions");
    logPrintf("savegamefile: %s\n", path.c_str());
    ArchiveWalk open;
    if (!open.open(path))
        return;
    // Walks until the iterator reaches its end or next() fails; an archive already at its end
    // gives no pass at all.
    for (bool more = !open.iterator->atEnd(); more; more = open.iterator->next() && !open.iterator->atEnd()) {
        uint32_t tag = 0;
        if (!open.iterator->getTag(&tag) || tag != HEAD_TAG)
            continue;
        // Names are cut to 31 characters plus the terminator, whatever getName wrote.
        char name[32] = {};
        open.iterator->getName(name);
        name[31] = '\0';
        ArchiveEntry* entry = nullptr;
        if (!openSaveEntry(open.archive, HEAD_TAG, name, &entry))
            continue;
        MissionListEntry mission;
        bool whole = false;
        {
            EntryReader in(entry);
            whole = readMapHeader(in, mission.header);
        }
        entry->release();
        if (!whole) {
            logPrintf("savegame %s: its header is short, skipped\n", name);
            continue;
        }
        mission.entryName = name;
        missions.push_back(std::move(mission));
    }
}

void MissionNameDialog::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("MissionNameDialog::onNotify");
    if (!sender || code != 2)
        return;
    if (sender->id == CmpFileDialog::OK_ID) {
        const int32_t row = missionBox->getListBox()->getSelection();
        // A row outside missions, -1 included, returns the empty name, as cancel does.
        chosenName = row >= 0 && size_t(row) < missions.size() ? missions[size_t(row)].entryName : std::string();
        finished = true;
    } else if (sender->id == CmpFileDialog::CANCEL_ID) {
        chosenName.clear();
        finished = true;
    }
}

std::string displayMissionListDialog(std::string path)
{
    TraceScope scope("displayMissionListDialog");
    std::string name;
    // Without a user, a game or an environment the dialog is never built and the empty name is
    // returned.
    if (!modalLoopHasUser() || !theGame || !currentEnvironment) {
        logPrintf("<MissionNameDialog> no user to ask: no saved game chosen in %s\n", path.c_str());
    } else {
        auto* chooser = new (TRACKED("displayMissionListDialog MissionNameDialog"))
            MissionNameDialog(MODAL_DIALOG_ID, currentEnvironment, chooserRect(), path);
        name = runChooser(chooser);
    }
    logPrintf("chosen savegame name:  %s\n", name.c_str());
    return name;
}
