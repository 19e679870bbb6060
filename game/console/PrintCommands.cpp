/*
 * Builds texts from command arguments or from the session's selection and hands them to a
 * replaceable print box. The box is a function-local static that defaults to a modal message box;
 * setConsolePrintBox swaps it out, for example in tests.
 */
#include "game/console/PrintCommands.h"

#include "game/console/Operators.h"
#include "game/core/CommandMap.h"
#include "game/session/GameSession.h"
#include "game/state/IGMessageBoxView.h"
#include "game/state/InGameState.h"
#include "game/ui/IGViewEnvironment.h"

#include <cstdio>

namespace {

ConsolePrintBox& printBox()
{
    static ConsolePrintBox box = [](const std::string& text) {
        displayModalMessageBox(currentEnvironment, text, "Console Print", 0, 0);
    };
    return box;
}

} // namespace

void setConsolePrintBox(ConsolePrintBox box)
{
    printBox() = std::move(box);
}

std::string cmdPrint(std::vector<std::string>& arguments)
{
    // Each argument is followed by a blank, so "print(a, b)" shows "a b " with a trailing blank.
    std::string text;
    for (const std::string& argument : arguments) {
        text += argument;
        text += ' ';
    }
    // An empty box set through setConsolePrintBox makes print show nothing.
    if (printBox())
        printBox()(text);
    return std::string();
}

std::string cmdPrintSelection(std::vector<std::string>&)
{
    GameSession* session = currentGameSession();
    if (!session)
        return std::string();
    std::string items;
    for (ObjectId id : session->selection) {
        char item[16];
        // The top 4 bits of the id become one hex digit and the low 28 bits seven, so 0x10000abc
        // gives "1:0000abc ". The 16-byte buffer holds these 10 characters and the NUL.
        std::snprintf(item, sizeof item, "%01x:%07x ", unsigned(id >> 28), unsigned(id & 0x0FFFFFFFu));
        items += item;
    }
    // The whole list reaches print as one argument, because the items contain no comma or
    // parenthesis.
    executeCommand("print(" + items + ")");
    return std::string();
}

std::string cmdSetMenuPlayer(std::vector<std::string>& arguments)
{
    GameSession* session = currentGameSession();
    if (session && !arguments.empty())
        session->setMenuPlayerId(PlayerId(readCommandInt(arguments[0])));
    return std::string();
}
