// The fatal texts shown when the program cannot go on, in English or German
// (code page 1252; the platform's message box shows them as UTF-8).
#pragma once

// 1 selects German, any other value English.
void setMessageLanguage(int language);
// The text at index 0..9 of the selected table, the English one where the
// selected table has none, and "" for an index outside the table.
const char* getFatalMessage(int index);
