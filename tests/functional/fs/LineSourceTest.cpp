/*
 * Tests MyStreamSource reading one line per call from a text file found through a folder archive
 * mounted in a fresh root system, and FSReadBuffer handing out single bytes. readLines records
 * each call's count and the terminated text, so the tests can check both the counted bytes and the
 * CR written after the count.
 */
#include "FsTestSupport.h"

#include "functional/fs/FSFolderArchive.h"
#include "functional/fs/FSReadBuffer.h"
#include "functional/fs/MyStreamSource.h"

using namespace fstest;

namespace {

// A folder archive mounted in a fresh process-wide root system.
class LineSourceTest : public testing::Test {
protected:
    void SetUp() override { root->mount(new FSFolderArchive(folder.str().c_str())); }

    // Every read of a source over `text` until `reads` calls were made: the
    // count and the bytes up to the count plus what follows it (the CR).
    std::vector<std::pair<int32_t, std::string>> readLines(const std::string& text, int reads, int32_t size = 1024)
    {
        folder.write("t.txt", text);
        MyStreamSource source("text:t.txt");
        std::vector<std::pair<int32_t, std::string>> result;
        // The extra byte and the 'Q' fill mean the string taken up to the first NUL shows exactly
        // what read wrote.
        std::vector<char> buffer(size_t(size) + 1, 'Q');
        for (int i = 0; i < reads; ++i) {
            int32_t count = source.read(buffer.data(), size);
            result.emplace_back(count, std::string(buffer.data()));
        }
        return result;
    }

    TempFolder folder;
    RootSystemScope root;
};

using Lines = std::vector<std::pair<int32_t, std::string>>;

} // namespace

// "ab\r\n" gives count 3 ("ab" and its stored CR), and the extra CR written after it is not
// counted. An empty CRLF line counts 1 for its CR.
TEST_F(LineSourceTest, crlf_lines_keep_their_cr_and_empty_lines_count_1)
{
    // The stored CR is counted; the one put after it is not.
    EXPECT_EQ(readLines("ab\r\n\r\ncd\r\n", 4), (Lines{{3, "ab\r\r"}, {1, "\r\r"}, {3, "cd\r\r"}, {0, ""}}));
}

TEST_F(LineSourceTest, bare_lf_lines_get_a_cr_appended_outside_the_count)
{
    // A bare-LF line counts only its letters. An empty LF line gives 0 with nothing appended, so 0
    // alone does not mean the end of the file.
    EXPECT_EQ(readLines("ab\n\ncd", 5), (Lines{{2, "ab\r"}, {0, ""}, {2, "cd\r"}, {0, ""}, {0, ""}}));
}

// With size 1024, a 1023-character line uses every slot but the NUL, so no CR fits. Its LF is
// consumed by the next call, which returns 0. The 1022-character line still has room for the CR.
TEST_F(LineSourceTest, line_filling_the_buffer_has_no_cr_and_leaves_its_lf_for_the_next_call)
{
    std::string long1023(1023, 'x');
    std::string long1022(1022, 'y');
    Lines lines = readLines(long1023 + "\n" + long1022 + "\nz", 4);
    EXPECT_EQ(lines, (Lines{{1023, long1023}, {0, ""}, {1022, long1022 + "\r"}, {1, "z\r"}}));
}

TEST_F(LineSourceTest, line_longer_than_the_read_buffer_comes_in_pieces_across_refills)
{
    // 3000 bytes cross two 1,024-byte refills of the file.
    std::string longLine;
    for (int i = 0; i < 3000; ++i)
        longLine += char('a' + i % 26);
    // 3000 = 1023 + 1023 + 954. The first two pieces fill the buffer without a CR, and the third
    // carries the stored CR plus the appended one.
    Lines lines = readLines(longLine + "\r\nend", 5);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].first, 1023);
    EXPECT_EQ(lines[1].first, 1023);
    EXPECT_EQ(lines[2].first, 955);  // 954 letters and the CR
    EXPECT_EQ(lines[0].second + lines[1].second + lines[2].second, longLine + "\r\r");
    EXPECT_EQ(lines[3], (std::pair<int32_t, std::string>{3, "end\r"}));
    EXPECT_EQ(lines[4].first, 0);
}

TEST_F(LineSourceTest, crlf_split_across_a_refill_still_ends_one_line)
{
    // The CR is the 1,024th byte of the file, its LF the first of the next refill.
    std::string first(1023, 'a');
    // A 2048-byte buffer holds the whole line, so count 1024 is the 1023 letters and the CR, with
    // no split into pieces.
    Lines lines = readLines(first + "\r\nnext\r\n", 3, 2048);
    EXPECT_EQ(lines, (Lines{{1024, first + "\r\r"}, {5, "next\r\r"}, {0, ""}}));
}

TEST_F(LineSourceTest, byte_ff_splits_a_line_and_a_nul_cuts_the_count)
{
    // 0xFF ends a line as LF does. After a NUL, the count stops at 2, and the rest of that line up
    // to its LF is consumed, so the next call starts at "ef".
    EXPECT_EQ(readLines(std::string("ab\xFF" "cd\n"), 3), (Lines{{2, "ab\r"}, {2, "cd\r"}, {0, ""}}));
    Lines withNul = readLines(std::string("ab\0cd\nef\n", 9), 2);
    EXPECT_EQ(withNul[0].first, 2);
    EXPECT_EQ(withNul[1], (std::pair<int32_t, std::string>{2, "ef\r"}));
}

// This file is opened without the "text:" prefix. Size 1 writes only the terminator, and size 0
// writes nothing. Neither consumes input, so the next read still returns "ab".
TEST_F(LineSourceTest, size_1_stores_only_the_nul_and_consumes_nothing)
{
    folder.write("t.txt", "ab\n");
    MyStreamSource source("t.txt");
    char buffer[8] = "zzzzzzz";
    EXPECT_EQ(source.read(buffer, 1), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 'z');
    EXPECT_EQ(source.read(buffer, 0), 0);
    EXPECT_EQ(buffer[1], 'z');
    EXPECT_EQ(source.read(buffer, 8), 2);
    EXPECT_STREQ(buffer, "ab\r");
}

TEST_F(LineSourceTest, missing_file_gives_a_source_that_reads_nothing)
{
    testing::internal::CaptureStderr();
    MyStreamSource source("text:missing.txt");
    std::string output = testing::internal::GetCapturedStderr();
    // Opening a missing file reports it on stderr with code 5 and the name. The source then
    // returns 0 on every read.
    EXPECT_NE(output.find("DataMissing: 5 text:missing.txt"), std::string::npos);
    char buffer[16];
    EXPECT_EQ(source.read(buffer, 16), 0);
    EXPECT_EQ(source.read(buffer, 16), 0);
}

// nextByte returns bytes as non-negative values, so 0x80 comes back as 0x80. 0xFF comes back as
// -1, the same as the end, yet reading goes on to 'b'. A null file reads as an immediate end.
TEST(FSReadBuffer, over_an_open_file_hands_out_bytes_then_the_end)
{
    FSReadBuffer buffer(new MemoryFile(std::string("a\x80\xFF" "b", 4)));
    EXPECT_TRUE(buffer.hasFile());
    EXPECT_EQ(buffer.nextByte(), 'a');
    EXPECT_EQ(buffer.nextByte(), 0x80);
    EXPECT_EQ(buffer.nextByte(), -1);
    EXPECT_EQ(buffer.nextByte(), 'b');
    EXPECT_EQ(buffer.nextByte(), -1);
    EXPECT_EQ(buffer.nextByte(), -1);
    FSReadBuffer empty(static_cast<FSFile*>(nullptr));
    EXPECT_FALSE(empty.hasFile());
    EXPECT_EQ(empty.nextByte(), -1);
}
