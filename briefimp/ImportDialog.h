// The importer's dialog and preview windows.
#pragma once

#include <string>

// Shows the dialog until it is closed; the program's exit code.
int runImportDialog(const std::string& resourceFolder);
