// The picture chooser's filters: their order and the names each lets through.
#include "briefimp/core/FileFilters.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

TEST(ChooserFilters, tga_then_bmp_then_all_files_last)
{
    // Captions in this order; the last, all files, lets every name through.
    ASSERT_EQ(std::size(fileFilters), 3u);
    EXPECT_STREQ(fileFilters[0].caption, "TrueVision TGA (32-Bit only) *.tga");
    EXPECT_STREQ(fileFilters[1].caption, "Windows Bitmap (24 bit only) *.bmp");
    EXPECT_STREQ(fileFilters[2].caption, "All files (*.*)");
}

TEST(ChooserFilters, each_filter_lets_its_names_through)
{
    // Matching ignores letter case and needs something before the extension. .tga alone and tga
    // without a dot pass neither filter, while a name starting with non-ASCII bytes still passes.
    const struct {
        const char* name;
        bool tga, bmp;
    } cases[] = {
        {"briefing.tga", true, false}, {"BRIEFING.TGA", true, false}, {"b.Bmp", false, true},
        {".tga", false, false},        {"notes.txt", false, false},   {"\xCE\xA9mega.tga", true, false},
        {"tga", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(passesFilter(c.name, fileFilters[0]), c.tga);
        EXPECT_EQ(passesFilter(c.name, fileFilters[1]), c.bmp);
        EXPECT_TRUE(passesFilter(c.name, fileFilters[2]));
    }
}

} // namespace
