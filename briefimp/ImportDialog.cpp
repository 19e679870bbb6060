#include "briefimp/ImportDialog.h"

int runImportDialog(const std::string&) { return 0; }
