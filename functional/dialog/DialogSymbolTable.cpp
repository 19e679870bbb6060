/*
 * Keeps one process-wide table mapping dialog control names to ids.
 */
#include "functional/dialog/DialogSymbolTable.h"

int32_t DialogSymbolTable::idOf(const std::string& name) const
{
    auto found = symbols_.find(name);
    return found == symbols_.end() ? -1 : found->second;
}

DialogSymbolTable& dialogSymbols()
{
    // A function-local static, made on first use and shared by every caller.
    static DialogSymbolTable table;
    return table;
}

void registerDialogSymbol(const char* name, int32_t id)
{
    // A null name is ignored.
    if (name)
        dialogSymbols().set(name, id);
}

void clearDialogSymbols()
{
    dialogSymbols().clear();
}
