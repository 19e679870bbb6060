// What the importer's logic needs of its dialog and of the system: the list's
// rows and selection, message boxes, the preview, the file chooser, the
// registry value and the folder search. The window program and the script
// driver each provide one.
#pragma once

#include <string>
#include <vector>

struct FolderEntry {
    std::string name;
    bool folder = false;
    bool readOnly = false;  // not writable by this user
};

class ImporterHost {
public:
    virtual ~ImporterHost() = default;
    // A box with one OK button, with the error icon when `error`; it returns
    // when the user closed it.
    virtual void showMessage(const std::string& text, bool error) = 0;
    virtual void setRows(const std::vector<std::string>& rows) = 0;
    // The selected row, or -1 when none is.
    virtual int selectedRow() const = 0;
    virtual void selectRow(int row) = 0;
    // The preview must be painted again (nothing when there is no preview).
    virtual void invalidatePreview() = 0;
    // Lets the user pick a picture file; false when none was chosen.
    virtual bool chooseImageFile(std::string& path) = 0;
    // A text value of the program's registry key; "" when missing or unusable.
    virtual std::string readRegistrySetting(const std::string& name) = 0;
    // The entries of a folder search pattern ("folder/*.*") in the order the
    // search returns them; false when the folder cannot be read.
    virtual bool listFolder(const std::string& pattern, std::vector<FolderEntry>& found) = 0;
    // The slider's current position.
    virtual int sliderPosition() const = 0;
};
