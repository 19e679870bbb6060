// briefimp: puts a briefing picture into a mission archive or takes it out.
//   briefimp                 the dialog and its preview window
//   briefimp --script FILE   the same actions from a script, without a window
#include "briefimp/ImportDialog.h"
#include "briefimp/ProgramEnvironment.h"
#include "briefimp/ScriptDriver.h"
#include "platform/TerminationSignals.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    platform::catchTerminationSignals();
    std::string resources = programFolder() + "/resource/";
    if (argc == 3 && std::strcmp(argv[1], "--script") == 0)
        return runScript(argv[2], resources + "background.tga");
    if (argc != 1) {
        std::cerr << "usage: briefimp [--script FILE]" << std::endl;
        return ScriptUsageError;
    }
    return runImportDialog(resources);
}
