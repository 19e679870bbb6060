#include "game/editor/EditorMessageBox.h"

#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"

namespace {

// No modal box exists yet: the box says its text in the log and takes its default answer.
int modalBox(const std::string& message, const std::string& title, int)
{
    logPrintf("[%s] %s\n", title.c_str(), message.c_str());
    return 2;
}

} // namespace

void showEditorMessageBox()
{
    traced("showEditorMessageBox", [] { modalBox(loadTableString(47046), loadTableString(37500), 0); });
}

int askEditorQuit()
{
    return modalBox(loadTableString(39610), "", 1);
}

void showEditorNotice(const std::string& message, const std::string& title)
{
    modalBox(message, title, 0);
}

void showVersionBox(const std::string& versionLine)
{
    modalBox(versionLine, loadTableString(41187), 0);
}
