// The console line: calls, nesting, quoting and the operators, as the
// console runs a typed line. Commands that would end the process or start a
// game are left out; those that remain read no files.
#include "fuzz/FuzzHarness.h"

#include "game/console/FlagCommands.h"
#include "game/console/Operators.h"
#include "game/console/PrintCommands.h"
#include "game/core/CommandMap.h"
#include "game/core/ConsoleFlags.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        registerCommand("enable", cmdEnable);
        registerCommand("disable", cmdDisable);
        registerCommand("toggle", cmdToggle);
        registerCommand("print", cmdPrint);
        registerCommand("and", cmdAnd);
        registerCommand("or", cmdOr);
        registerCommand("xor", cmdXor);
        registerCommand("less", cmdLess);
        registerCommand("less-equals", cmdLessEquals);
        registerCommand("greater", cmdGreater);
        registerCommand("greater-equals", cmdGreaterEquals);
        registerCommand("equals", cmdEquals);
        registerCommand("differs", cmdDiffers);
        return true;
    }();
    (void)registered;
    executeCommand(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}

void makeFuzzSeeds(const std::function<void(const FuzzBytes&)>& add)
{
    for (const char* line : {"and (  less (count-units-under-motivation(4, 30),2 ),  has-invented(4, Plough1))",
                             "print(\"a, b\", or(0, 1)) enable(debug) toggle(fow)",
                             "equals(xor(1,0), greater-equals(-5, +7)) differs(\"x\",y)",
                             "disable( print (  (1) ) ) less-equals(2147483648, 1)"})
        add(FuzzBytes(line, line + std::strlen(line)));
}
