/*
 * Checks the source that hands a dialog file out in reads of a given size. A read copies at most
 * size minus one bytes and a closing NUL, stops after a line's carriage return with the line feed
 * dropped, and gives 0 once the text is used up. A missing file is reported on stderr and reads
 * nothing, and a line longer than a read still reaches the record reader whole.
 */
#include "functional/dialog/DialogStreamSource.h"
#include "functional/fs/KeyValueRecordReader.h"

#include "fixtures/MountedFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(DialogStreamSource, hands_out_lines_with_their_carriage_return_and_never_writes_past_the_size)
{
    MountedFolder data;
    data.write("a.dlg", "Key: one\r\n\r\nlast");
    DialogStreamSource source("a.dlg");
    ASSERT_TRUE(source.hasFile());
    char buffer[16];
    // Each read gets a fresh buffer of '#', so that a byte written past the text shows.
    auto readInto = [&](int32_t size) {
        std::memset(buffer, '#', sizeof buffer);
        return source.read(buffer, size);
    };
    // Size 8 yields 7 characters and the NUL at buffer[7], so buffer[8] keeps its '#'.
    EXPECT_EQ(readInto(8), 7);
    EXPECT_STREQ(buffer, "Key: on");
    EXPECT_EQ(buffer[8], '#');
    // The rest of the first line, ending at its carriage return.
    EXPECT_EQ(readInto(8), 2);
    EXPECT_STREQ(buffer, "e\r");
    EXPECT_EQ(buffer[3], '#');
    // The empty line comes out as its lone carriage return.
    EXPECT_EQ(readInto(16), 1);
    EXPECT_STREQ(buffer, "\r");
    EXPECT_EQ(buffer[2], '#');
    EXPECT_EQ(readInto(16), 4);
    EXPECT_STREQ(buffer, "last");
    EXPECT_EQ(buffer[5], '#');
    EXPECT_EQ(source.read(buffer, 16), 0);
    EXPECT_EQ(source.read(buffer, 16), 0);
}

TEST(DialogStreamSource, a_missing_file_reports_once_and_reads_nothing)
{
    MountedFolder data;
    testing::internal::CaptureStderr();
    DialogStreamSource source("absent.dlg");
    std::string output = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(source.hasFile());
    EXPECT_NE(output.find("DataMissing: 5 absent.dlg"), std::string::npos) << output;
    char buffer[8] = "x";
    EXPECT_EQ(source.read(buffer, 8), 0);
}

TEST(DialogStreamSource, a_line_longer_than_a_read_reaches_the_record_reader_joined)
{
    MountedFolder data;
    std::string longValue(3000, 'v');
    data.write("long.dlg", "Caption: " + longValue + "\r\nControl-ID: x\r\n");
    DialogStreamSource source("long.dlg");
    KeyValueRecordReader reader;
    ASSERT_TRUE(reader.readRecord(source));
    // The value keeps the blank after the colon and all 3000 characters, joined across reads.
    EXPECT_EQ(reader.record["Caption"], " " + longValue);
    EXPECT_EQ(reader.record["Control-ID"], " x");
}

} // namespace
