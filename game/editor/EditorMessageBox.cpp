/*
 * Opens the editor's fixed modal boxes on the current environment; kind 0 shows one button, and
 * kind 1 asks OK or Cancel and returns the answer. BoxLook changes the global box height and logo
 * flag for one call only, and its destructor restores them, also when the box throws.
 */
#include "game/editor/EditorMessageBox.h"

#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/state/IGMessageBoxView.h"
#include "game/ui/IGViewEnvironment.h"

#include <cstdint>

namespace {

// Sets the message box's height and logo for one box and puts them back however it ends.
struct BoxLook {
    // A height of 0 or less keeps the current height; the logo flag is always set.
    BoxLook(int32_t height, bool logo) : height_(messageBoxHeight), logo_(showMessageBoxLogo)
    {
        if (height > 0)
            messageBoxHeight = height;
        showMessageBoxLogo = logo;
    }
    ~BoxLook()
    {
        messageBoxHeight = height_;
        showMessageBoxLogo = logo_;
    }
    BoxLook(const BoxLook&) = delete;
    BoxLook& operator=(const BoxLook&) = delete;

private:
    int32_t height_;
    bool logo_;
};

int modalBox(const std::string& message, const std::string& title, int kind)
{
    return displayModalMessageBox(currentEnvironment, message, title, kind, 0);
}

} // namespace

void showEditorMessageBox()
{
    TraceScope scope("showEditorMessageBox");
    BoxLook look(325, false);
    modalBox(loadTableString(47046), loadTableString(37500), 0);
}

int askEditorQuit()
{
    return modalBox(loadTableString(39610), "", 1);
}

int askReplaceDocument()
{
    return modalBox(loadTableString(39611), "", 1);
}

void showEditorNotice(const std::string& message, const std::string& title)
{
    modalBox(message, title, 0);
}

void showVersionBox(const std::string& versionLine)
{
    BoxLook look(0, true);
    modalBox(versionLine, loadTableString(41187), 0);
}
