/*
 * Lists the archive files of one folder in a combo box for the user to pick, and reads archive
 * tags and identifiers to filter them. The constructor loads the dialog description, creates the
 * combo box, lists the folder when one is requested and opens the drop list. onNotify sets
 * chosenName and finished when Ok or Cancel is clicked. Each listed file is opened with
 * ArchiveWalk and left out when an entry has CAMP_TAG or SESS_TAG or the archive identifier
 * differs from the current document kind's. setFileSearch installs a replacement folder search;
 * otherwise the sorted platform search is used.
 */
#include "game/dialogs/CmpFileDialog.h"

#include "functional/dialog/DialogSymbolTable.h"
#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/fs/ArchiveIdentifier.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/DialogLoader.h"
#include "game/main/Configuration.h"
#include "game/state/EditInGameState.h"
#include "game/ui/IGComboBox.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGStaticText.h"
#include "game/ui/SkinColours.h"
#include "platform/File.h"
#include "zk3archive/Archive.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>

namespace {

constexpr const char* DESCRIPTION = "cmpfiledlg.dlg";
constexpr uint16_t TITLE_TEXT = 41662;
constexpr uint32_t CAMP_TAG = makeArchiveTag('c', 'a', 'm', 'p');
constexpr uint32_t SESS_TAG = makeArchiveTag('s', 'e', 's', 's');

// readdir keeps no order: sorted, the list is the same at every opening.
std::vector<std::string> searchFolder(const std::string& searchPath)
{
    std::vector<platform::FoundFile> found;
    std::vector<std::string> names;
    if (!platform::findFiles(searchPath, found))
        return names;
    for (const platform::FoundFile& file : found)
        names.push_back(file.name);
    std::sort(names.begin(), names.end());
    return names;
}

// While this is empty, listFilesInDirectory uses searchFolder.
FileSearch installedSearch;

} // namespace

// Releases in the reverse order of open: iterator, then archive, then system. A partly opened walk
// releases only what it obtained.
ArchiveWalk::~ArchiveWalk()
{
    if (iterator)
        iterator->release();
    if (archive)
        archive->release();
    if (system)
        system->release();
}

// Each step runs only when the previous one succeeded and produced a non-null object. On failure,
// whatever was already obtained is released by the destructor.
bool ArchiveWalk::open(const std::string& path)
{
    return getArchiveSystem(&system) && system && system->openArchive(path.c_str(), &archive) && archive
        && archive->createIterator(&iterator) && iterator;
}

void setFileSearch(FileSearch search) { installedSearch = std::move(search); }

// Places the chooser 150 left of and 100 above the screen's centre; on an 800 by 600 configuration
// it sits at 250, 200, 350 wide and 250 high.
Rect chooserRect()
{
    return Rect{int32_t(theConfiguration.width >> 1) - 150, int32_t(theConfiguration.height >> 1) - 100, 350, 250};
}

// Without an Ok or Cancel button, the caller's finished flag is set at once, so the chooser ends
// without any click.
IGAlphaImage* loadChooserDescription(EditorDialogBase* chooser, const Rect& area, bool& finished)
{
    registerDialogSymbol("ok", CmpFileDialog::OK_ID);
    registerDialogSymbol("cancel", CmpFileDialog::CANCEL_ID);
    registerDialogSymbol("foldername", CmpFileDialog::FOLDER_NAME_ID);
    IGAlphaImage* root = loadDialog(DESCRIPTION, chooser, &area);
    clearDialogSymbols();
    chooser->dialogRoot = root;
    const bool ok = dialogControl(root, CmpFileDialog::OK_ID, DESCRIPTION) != nullptr;
    const bool cancel =
        dialogControl(root, CmpFileDialog::CANCEL_ID, DESCRIPTION) != nullptr;
    if (!ok || !cancel) {
        logPrintf("<CmpFileDialog> %s has no \"ok\" or \"cancel\" button: the chooser answers nothing\n", DESCRIPTION);
        finished = true;
    }
    return root;
}

void showFolderName(IGViewBase* root, const std::string& path)
{
    auto* folderName = dynamic_cast<IGCaptionView*>(root ? root->childFromID(CmpFileDialog::FOLDER_NAME_ID) : nullptr);
    if (!folderName)
        return;
    folderName->caption = path;
    // A long path shows the folder the list comes from: its end.
    if (auto* text = dynamic_cast<IGStaticText*>(folderName))
        text->fitAsPath = true;
}

CmpFileDialog::CmpFileDialog(int32_t id, IGViewBase* parent, const Rect& rect, FileDialogRequest request, bool editable)
    : EditorDialogBase(id, parent, rect, loadTableString(TITLE_TEXT), true, false)
{
    TraceScope scope("CmpFileDialog::CmpFileDialog");
    fixedPosition = true;
    this->rect = chooserRect();
    onPosition();
    const Rect area{0, 0, 350, 250};
    dialogView = loadChooserDescription(this, area, finished);
    fileBox = new (TRACKED("CmpFileDialog::CmpFileDialog IGComboBox"))
        IGComboBox(LIST_ID, this, Rect{40, 60, 210, 110}, 16, 0);
    fileBox->setItemStore(&itemStore, true);
    fileBox->setEditable(editable);
    fileBox->getEdit()->setFilter(1);
    this->request = std::move(request);
    // Without a folder the list stays empty, though selecting row 0 and opening the drop list
    // still happen.
    if (!this->request.folder.empty())
        listFilesInDirectory();
    fileBox->setSelection(0, false);
    fileBox->setOpen(true, false);
}

CmpFileDialog::~CmpFileDialog()
{
    // The combo box refers to the store, which dies before the child views.
    delete fileBox;
}

// Rebuilds the rows. Files whose name occurs in request.currentName move to the front, so with a,
// b, c found and c current the order is c, a, b. Files rejected by isInvalidFile are left out.
void CmpFileDialog::listFilesInDirectory()
{
    TraceScope scope("CmpFileDialog::listFilesInDirectory");
    itemStore.clear();
    const std::string searchPath = request.folder + request.pattern;
    const std::vector<std::string> found = installedSearch ? installedSearch(searchPath) : searchFolder(searchPath);
    std::deque<std::string> names;
    for (size_t i = 0; i < found.size(); ++i) {
        const std::string& name = found[i];
        const bool current = i > 0 && request.currentName.find(name) != std::string::npos;
        if (current)
            names.push_front(name);
        else
            names.push_back(name);
    }
    auto* editor = dynamic_cast<EditInGameState*>(gameState);
    // Outside the editor, files are checked against DOCUMENT_INFINITE_MAP's identifier.
    const int32_t kind = editor ? editor->documentKind : DOCUMENT_INFINITE_MAP;
    const Point<int> noOffset{0, 0};
    for (const std::string& name : names) {
        if (isInvalidFile(request.folder + "/" + name, kind)) {
            logPrintf("invalid file: %s\n", name.c_str());
            continue;
        }
        itemStore.addItem(name, -1, 0, ListItemColour, nullptr, -1, nullptr, &noOffset);
    }
    showFolderName(dialogView, searchPath);
}

// Acts only on code 2 from Ok or Cancel. Ok takes the combo's text, chosen or typed; Cancel takes
// an empty name; both set finished.
void CmpFileDialog::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("CmpDialog::onNotify");
    if (!sender || code != 2)
        return;
    if (sender->id == OK_ID) {
        chosenName = fileBox->getText();
        finished = true;
    } else if (sender->id == CANCEL_ID) {
        chosenName.clear();
        finished = true;
    }
}

// Returns true when an entry has CAMP_TAG or SESS_TAG or the archive's identifier differs from the
// one expected for documentKind. A file that cannot be opened or counted is not reported as
// invalid and stays listed.
bool CmpFileDialog::isInvalidFile(std::string path, int32_t documentKind)
{
    ArchiveWalk open;
    uint32_t count = 0;
    if (!open.open(path) || !open.iterator->getCount(&count))
        return false;
    uint8_t expected[16];
    makeArchiveIdentifier(documentKind, expected);
    while (!open.iterator->atEnd()) {
        uint32_t tag = 0;
        uint8_t identifier[16] = {};
        open.iterator->getTag(&tag);
        open.archive->getIdentifier(identifier);
        if (tag == CAMP_TAG || tag == SESS_TAG || std::memcmp(identifier, expected, sizeof expected) != 0)
            return true;
        if (!open.iterator->next())
            break;
    }
    return false;
}
