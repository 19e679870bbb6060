// The file dialog the editor asks for an archive to open or save into. The
// dialog itself is not built yet: the function that answers in its place is
// installed by whoever can ask the user (tests install their answers).
#pragma once

#include <functional>
#include <string>

using FileDialogAnswer =
    std::function<std::string(const std::string& folder, const std::string& fileName, const std::string& pattern, bool save)>;

void setFileDialogAnswer(FileDialogAnswer answer);

// The chosen file name, or an empty text when none was chosen (also when
// nothing can ask the user).
std::string displayFileDialog(std::string folder, std::string fileName, std::string pattern, bool save);
