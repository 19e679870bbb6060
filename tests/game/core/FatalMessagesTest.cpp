/*
 * Checks the language setting that getFatalMessage reads. The setting stays in force across calls
 * and tests: language 1 gives German text and every other value gives English. Each test therefore
 * sets it per case and puts back language 0 at its end.
 */
#include "game/core/FatalMessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(FatalMessages, english_until_german_is_chosen_and_any_other_language_is_english)
{
    // Nothing in this program chooses a language before this test.
    EXPECT_STREQ(getFatalMessage(4), "Could not open game data!");
    struct Case {
        int language;
        int index;
        const char* text;
    };
    const Case cases[] = {
        {1, 3, "Fehler"},
        {0, 3, "Shutting down..."},
        {2, 3, "Shutting down..."},
        {1, 0, "Bitte senden Sie '"},
        {1, 2, "Unerwarteter Fehler in Anwendung"},
        {1, 5, "Konnte keine geeignete Grafikkarte finden!\nMindestanforderungen der Grafikkarte: 800x600x16 "
               "Textureformat 4444"},
        {1, 8, "Die Konfiguration (%s) konnte nicht vollst\xE4ndig gelesen werden.\nBitte deinstallieren sie das "
               "Produkt und installieren sie es erneut."},
        {0, 9, "Error in AI-Script (%s). Function %s not defined!"},
        {-1, 1, "' to our hotline."},
    };
    for (const Case& c : cases) {
        setMessageLanguage(c.language);
        EXPECT_STREQ(getFatalMessage(c.index), c.text) << c.language << " " << c.index;
    }
    setMessageLanguage(0);
}

TEST(FatalMessages, german_texts_are_stored_in_the_windows_code_page)
{
    setMessageLanguage(1);
    const char* text = getFatalMessage(6);
    // The German text at index 6 must be 41 bytes long with byte 0xFC at offset 16, one byte per
    // accented letter as a single-byte code page stores it; a UTF-8 encoding would make it longer.
    EXPECT_EQ(std::strlen(text), 41u);
    EXPECT_EQ(std::string(text).find('\xFC'), 16u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(std::string(getFatalMessage(i)).find('\xC3'), std::string::npos) << i;  // no UTF-8 lead byte
    setMessageLanguage(0);
}

} // namespace
