/*
 * Checks the global dialog symbol table: names match byte for byte, with no case folding or
 * trimming, a repeated name replaces its id without a new entry, an unknown or empty name gives
 * -1, and clearing twice is harmless.
 */
#include "functional/dialog/DialogSymbolTable.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogSymbolTable, names_match_byte_for_byte_and_the_last_registration_wins)
{
    clearDialogSymbols();
    registerDialogSymbol("title", 12);
    registerDialogSymbol("title", 13);
    registerDialogSymbol("12", 40);
    registerDialogSymbol(" padded", 41);
    // The reference sees the later clears.
    const DialogSymbolTable& table = dialogSymbols();
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(table.idOf("title"), 13);
    EXPECT_EQ(table.idOf("Title"), -1);
    EXPECT_EQ(table.idOf("12"), 40);
    EXPECT_EQ(table.idOf(" padded"), 41);
    EXPECT_EQ(table.idOf("padded"), -1);
    EXPECT_EQ(table.idOf(""), -1);
    clearDialogSymbols();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.idOf("title"), -1);
    clearDialogSymbols();
    EXPECT_EQ(table.size(), 0u);
}

} // namespace
