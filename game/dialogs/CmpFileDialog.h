// The editor's file chooser: a modal dialog listing the names in one folder
// that match a pattern in a drop-down list with an edit line, answering the
// edit line's text at "ok" and the empty text at "cancel". Its creator runs
// it and deletes it. The mission chooser shares its description file.
#pragma once

#include "game/dialogs/EditorDialogBase.h"
#include "game/state/IGMessageBoxView.h"
#include "game/ui/IGListItemStore.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Archive;
class ArchiveIterator;
class ArchiveSystem;
class IGAlphaImage;
class IGComboBox;

// An archive opened read-only with an iterator at its first entry, as both
// choosers walk one; released iterator first, archive system last.
struct ArchiveWalk {
    ArchiveWalk() = default;
    ArchiveWalk(const ArchiveWalk&) = delete;
    ArchiveWalk& operator=(const ArchiveWalk&) = delete;
    ~ArchiveWalk();
    // False when the library, the archive or the iterator cannot be had.
    bool open(const std::string& path);

    ArchiveSystem* system = nullptr;
    Archive* archive = nullptr;
    ArchiveIterator* iterator = nullptr;
};

struct FileDialogRequest {
    std::string folder;       // without a trailing separator; empty lists nothing
    std::string currentName;  // a name equal to it, or inside it, goes to the front
    std::string pattern;      // appended to folder as it stands, so it brings its separator ("/*.ca")
};

// The names a directory search finds for folder + pattern, without the folder.
using FileSearch = std::function<std::vector<std::string>(const std::string& searchPath)>;
// Replaces the search (null restores the folder search, sorted by bytes).
void setFileSearch(FileSearch search);

class CmpFileDialog : public EditorDialogBase {
public:
    static constexpr int32_t OK_ID = 100;
    static constexpr int32_t CANCEL_ID = 101;
    static constexpr int32_t FOLDER_NAME_ID = 103;
    static constexpr int32_t LIST_ID = 5555;

    // The rectangle has no effect: the chooser places itself.
    CmpFileDialog(int32_t id, IGViewBase* parent, const Rect& rect, FileDialogRequest request, bool editable);
    ~CmpFileDialog() override;

    void onNotify(IGViewBase* sender, int32_t code) override;
    void listFilesInDirectory();

    // True when a file must not be offered: an archive saved under another
    // document kind, or one holding a 'camp' or 'sess' entry. Anything the
    // archive library cannot open or walk is offered.
    static bool isInvalidFile(std::string path, int32_t documentKind);

    IGAlphaImage* dialogView = nullptr;
    IGListItemStore itemStore{13};
    IGComboBox* fileBox = nullptr;
    FileDialogRequest request;
    std::string chosenName;
    bool finished = false;
};

// The place of the file and mission choosers: 25 pixels right of and below
// the display's centre.
Rect chooserRect();

// Loads "cmpfiledlg.dlg" under a chooser with its three symbols. A
// description without "ok" or "cancel" is logged and makes finished true, so
// that no modal loop waits for a button that is not there.
IGAlphaImage* loadChooserDescription(EditorDialogBase* chooser, const Rect& area, bool& finished);

// Gives the description's "foldername" control, where there is one, the path as its caption.
void showFolderName(IGViewBase* root, const std::string& path);

// Runs a chooser until it finishes, then deletes it and answers its chosen
// name; the empty text when someone else deleted it first.
template <typename Chooser>
std::string runChooser(Chooser* chooser)
{
    if (!runModalLoop(chooser, [chooser] { return chooser->finished; }))
        return {};
    std::string name = chooser->chosenName;
    delete chooser;
    return name;
}
