#include "game/dialogs/FileDialog.h"

#include "functional/framework/Log.h"

#include <utility>

namespace {

FileDialogAnswer installedAnswer;

} // namespace

void setFileDialogAnswer(FileDialogAnswer answer) { installedAnswer = std::move(answer); }

std::string displayFileDialog(std::string folder, std::string fileName, std::string pattern, bool save)
{
    if (!installedAnswer) {
        logPrintf("<FileDialog> no file dialog in this build: %s in %s not chosen\n", pattern.c_str(), folder.c_str());
        return {};
    }
    return installedAnswer(folder, fileName, pattern, save);
}
