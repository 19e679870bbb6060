/*
 * Checks that the ASCII case helpers change only A–Z and a–z. asciiLower folds whole strings,
 * asciiUpper folds single characters, and equalsIgnoreCase is checked in both argument orders for
 * each pair.
 */
#include "platform/AsciiCase.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

TEST(AsciiCaseTest, FoldsOnlyTheAsciiLetters)
{
    // The neighbours of both letter ranges and Latin-1 letters stay as they are.
    const std::string mixed = "@AZ[`az{09 \xC4\xE4\xDF";
    EXPECT_EQ(asciiLower(mixed), "@az[`az{09 \xC4\xE4\xDF");
    std::string upper;
    for (char c : mixed)
        upper += asciiUpper(c);
    EXPECT_EQ(upper, "@AZ[`AZ{09 \xC4\xE4\xDF");
}

TEST(AsciiCaseTest, ComparesIgnoringAsciiCaseOnly)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // '[' and '{', like '@' and '`', differ by the same 0x20 as a case pair, so these pairs catch
    // a fold that only flips that bit. Bytes above 0x7F never compare equal across case.
    for (const Case& c : {Case{"Software\\Key", "SOFTWARE\\key", true}, Case{"", "", true}, Case{"abc", "abcd", false},
                          Case{"\xC4", "\xE4", false}, Case{"[", "{", false}, Case{"@", "`", false}}) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(equalsIgnoreCase(c.a, c.b), c.equal);
        EXPECT_EQ(equalsIgnoreCase(c.b, c.a), c.equal);
    }
}

} // namespace
