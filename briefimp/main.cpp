// briefimp: puts a briefing picture into a mission archive or takes it out.
//   briefimp                 the dialog and its preview window
//   briefimp --script FILE   the same actions from a script, without a window
//   briefimp --help          this usage on standard output
#include "briefimp/ImportDialog.h"
#include "briefimp/ProgramEnvironment.h"
#include "briefimp/ScriptDriver.h"
#include "platform/TerminationSignals.h"

#include <cstring>
#include <iostream>

namespace {

const char usage[] = "usage: briefimp [--script FILE | --help]";

} // namespace

int main(int argc, char** argv)
{
    platform::catchTerminationSignals();
    std::string resources = programFolder() + "/resource/";
    if (argc == 3 && std::strcmp(argv[1], "--script") == 0)
        return runScript(argv[2], resources + "background.tga");
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << usage << std::endl;
        return 0;
    }
    if (argc != 1) {
        std::cerr << usage << std::endl;
        return ScriptUsageError;
    }
    return runImportDialog(resources);
}
