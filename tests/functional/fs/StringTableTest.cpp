/*
 * Tests loadTableString: bits 4 to 15 of an id name an entry file as eight hex digits, and the low
 * four bits pick one of its sixteen texts. An entry is sixteen little-endian 32-bit end offsets
 * followed by the texts. Text i runs from the previous end (0 for text 0) to its own end. Also
 * covers damaged entries, the length cap of the shared buffer, and trimString.
 */
#include "FsTestSupport.h"

#include "functional/fs/FSFolderArchive.h"
#include "functional/fs/StringTable.h"

using namespace fstest;

namespace {

// An entry of sixteen texts: the end-offset header and the texts after it.
std::string makeEntry(const std::vector<std::string>& texts)
{
    // Texts past the given ones are empty, so their offsets repeat the last end. For {"a", "bb",
    // "ccc"} the ends are 1, 3, 6, 6, ... after a 64-byte header.
    std::string header;
    std::string body;
    for (size_t i = 0; i < 16; ++i) {
        if (i < texts.size())
            body += texts[i];
        header += le32(uint32_t(body.size()));
    }
    return header + body;
}

class StringTableTest : public testing::Test {
protected:
    void SetUp() override { root->mount(new FSFolderArchive(folder.str().c_str())); }

    TempFolder folder;
    RootSystemScope root;
};

} // namespace

TEST_F(StringTableTest, id_selects_entry_and_index)
{
    std::vector<std::string> texts;
    for (int i = 0; i < 16; ++i)
        texts.push_back("text " + std::to_string(i));
    texts[3] = "";
    folder.write("00000a05", makeEntry(texts));
    folder.write("00000234", makeEntry({"zero", "one", "two", "three", "four", "five"}));

    struct Case {
        unsigned id;
        const char* text;
    } cases[] = {
        {0xA050, "text 0"}, {0xA05A, "text 10"}, {0xA05F, "text 15"}, {0xA053, ""},
        {0x2345, "five"},   {0x12345, "five"},  {0xFFFF2345, "five"},
    };
    // 0x12345 and 0xFFFF2345 reach the same text as 0x2345, showing that bits above 15 are
    // ignored.
    for (const Case& c : cases)
        EXPECT_STREQ(loadTableString(c.id), c.text) << std::hex << c.id;
}

TEST_F(StringTableTest, id_zero_opens_nothing_and_a_missing_entry_is_reported)
{
    // Ids whose low 16 bits are zero, such as 0 and 0x10000, open no file and report nothing.
    testing::internal::CaptureStderr();
    EXPECT_STREQ(loadTableString(0), "");
    EXPECT_STREQ(loadTableString(0x10000), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("DataMissing"), std::string::npos);

    testing::internal::CaptureStderr();
    EXPECT_STREQ(loadTableString(0x4321), "");
    std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("DataMissing: 5 stab:00000432"), std::string::npos) << output;
    // The second report gives the id in decimal: 0x4321 is 17185.
    EXPECT_NE(output.find("DataMissing: 1 17185"), std::string::npos) << output;
}

TEST_F(StringTableTest, damaged_entries_give_the_empty_text_never_stale_bytes)
{
    std::string good = makeEntry({"a", "bb", "ccc"});
    std::string endBeforeStart = good;
    endBeforeStart.replace(4, 4, le32(0));  // end[1] = 0 < end[0] = 1
    std::string pastEnd = good;
    pastEnd.replace(8, 4, le32(5000));  // end[2] far past the entry
    // Header and body start/end offsets refer to entries built as in makeEntry: the header is 64
    // bytes, so 40 bytes cuts it short. Offset 8 holds end[2], and dropping the last byte cuts
    // "ccc" short.
    struct Case {
        const char* what;
        std::string entry;
        unsigned index;
    } cases[] = {
        {"short header", good.substr(0, 40), 0},
        {"empty entry", "", 0},
        {"end before start", endBeforeStart, 1},
        {"end past the entry", pastEnd, 2},
        {"entry cut inside the text", good.substr(0, good.size() - 1), 2},
    };
    // Each case gets its own entry number, so ids 0x1000 plus the index and upward never meet a
    // cached earlier case.
    unsigned entry = 0x100;
    for (const Case& c : cases) {
        char name[16];
        std::snprintf(name, sizeof name, "%08x", entry);
        folder.write(name, c.entry);
        // Fill the shared buffer with a longer text first.
        folder.write("00000001", makeEntry({"stale stale stale"}));
        // Loading entry 1, text 0, leaves a longer text in the shared buffer. An empty result
        // afterwards shows that none of the old bytes leak out.
        EXPECT_STREQ(loadTableString(0x10), "stale stale stale");
        EXPECT_STREQ(loadTableString((entry << 4) | c.index), "") << c.what;
        ++entry;
    }
}

TEST_F(StringTableTest, text_longer_than_the_buffer_is_cut_to_8191)
{
    // 9000 'L's plus "TAIL" exceed the buffer. The text is cut at 8191 bytes, so the last byte
    // kept is still 'L' and the tail is lost.
    folder.write("00000007", makeEntry({"x", std::string(9000, 'L') + "TAIL"}));
    const char* text = loadTableString(0x71);
    EXPECT_EQ(std::strlen(text), 8191u);
    EXPECT_EQ(text[8190], 'L');
}

TEST(TrimString, strips_blanks_and_tabs_only)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"\tab c  ", "ab c"}, {"   ", ""}, {"", ""}, {"x\r\n", "x\r\n"}, {" \tx\t ", "x"}, {"a", "a"},
    };
    // Only spaces and tabs are trimmed, so "x\r\n" comes back unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(trimString(c.in), c.out) << c.in;
}
