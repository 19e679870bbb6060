#include "FsTestSupport.h"

#include "functional/fs/FSFolderArchive.h"
#include "functional/fs/KeyValueRecordReader.h"
#include "functional/fs/MyStreamSource.h"

using namespace fstest;

namespace {

// Hands out fixed pieces, one per read, then 0 for ever.
class PieceSource : public StreamSource {
public:
    explicit PieceSource(std::vector<std::string> pieces) : pieces(std::move(pieces)) {}
    int32_t read(char* buffer, int32_t size) override
    {
        if (next >= pieces.size())
            return 0;
        const std::string& piece = pieces[next++];
        EXPECT_LT(int32_t(piece.size()), size);
        std::memcpy(buffer, piece.data(), piece.size());
        buffer[piece.size()] = 0;
        return int32_t(piece.size());
    }

private:
    std::vector<std::string> pieces;
    size_t next = 0;
};

// Every record of a CR LF text read through a line source, as the loaders read it.
class RecordTest : public testing::Test {
protected:
    void SetUp() override { root->mount(new FSFolderArchive(folder.str().c_str())); }

    std::vector<KeyValueRecord> records(const std::string& text)
    {
        folder.write("r.txt", text);
        MyStreamSource source("text:r.txt");
        KeyValueRecordReader reader;
        std::vector<KeyValueRecord> result;
        for (int guard = 0; guard < 100; ++guard) {
            bool more = reader.readRecord(source);
            EXPECT_EQ(more, !reader.record.empty());
            if (!more)
                break;
            result.push_back(reader.record);
        }
        return result;
    }

    TempFolder folder;
    RootSystemScope root;
};

using Records = std::vector<KeyValueRecord>;

} // namespace

TEST_F(RecordTest, continuation_lines_and_repeated_keys_build_one_value)
{
    Records got = records("Caption: First line\r\n second line\r\nTool-Tip: x\r\nTool-Tip: y\r\n");
    EXPECT_EQ(got, (Records{{{"Caption", " First line\rsecond line"}, {"Tool-Tip", " x  y"}}}));

    got = records("K: a\r\nK: b\r\nK:c\r\n\tmore\r\n");
    EXPECT_EQ(got, (Records{{{"K", " a  b c\rmore"}}}));
}

TEST_F(RecordTest, records_end_at_an_empty_line_and_the_text_ends_at_two)
{
    std::string text = "A: 1\r\nB: 2\r\n\r\nC: 3\r\n\r\n\r\nD: 4\r\n";
    EXPECT_EQ(records(text), (Records{{{"A", " 1"}, {"B", " 2"}}, {{"C", " 3"}}}));
}

TEST_F(RecordTest, record_at_the_end_of_the_text_needs_no_empty_line_or_final_line_end)
{
    EXPECT_EQ(records("A: 1\r\n\r\nB: 2"), (Records{{{"A", " 1"}}, {{"B", " 2"}}}));
    EXPECT_EQ(records("A: 1\r\n\r\nB: 2\r\n"), (Records{{{"A", " 1"}}, {{"B", " 2"}}}));
}

TEST_F(RecordTest, empty_texts_and_leading_empty_lines_give_no_records)
{
    EXPECT_TRUE(records("").empty());
    EXPECT_TRUE(records("\r\nA: 1\r\n").empty());
}

TEST_F(RecordTest, keys_are_trimmed_and_malformed_lines_end_the_record)
{
    struct Case {
        const char* text;
        Records expected;
    } cases[] = {
        {"  Control-ID :5\r\n", {{{"Control-ID", "5"}}}},
        {"Empty:\r\nTwo: a:b\r\n", {{{"Empty", ""}, {"Two", " a:b"}}}},
        // The line after a malformed one is lost with it; the next record survives.
        {"A: 1\r\nno colon\r\nlost: x\r\nB: 2\r\n\r\nC: 3\r\n", {{{"A", " 1"}}, {{"B", " 2"}}, {{"C", " 3"}}}},
        {"A: 1\r\nControl ID: 2\r\nlost: x\r\nB: 2\r\n", {{{"A", " 1"}}, {{"B", " 2"}}}},
        // An empty line after it is all that goes: the next record is read.
        {"A: 1\r\nno colon\r\n\r\nC: 3\r\n", {{{"A", " 1"}}, {{"C", " 3"}}}},
        {"A: 1\r\n: 2\r\n", {{{"A", " 1"}}}},
        {" \t : 2\r\nA: 1\r\n", {}},
        {"no colon first\r\nA: 1\r\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(records(c.text), c.expected) << c.text;
}

TEST_F(RecordTest, bare_lf_text_runs_its_lines_together)
{
    EXPECT_EQ(records("A: 1\nB: 2\n\nC: 3\n"), (Records{{{"A", " 1B: 2"}, {"C", " 3"}}}));
}

TEST_F(RecordTest, value_longer_than_one_source_read_is_joined_whole)
{
    std::string value(2500, 'v');
    EXPECT_EQ(records("Long: " + value + "\r\nShort: s\r\n"), (Records{{{"Long", " " + value}, {"Short", " s"}}}));
}

TEST(KeyValueRecordReader, line_end_pairs_in_either_order_and_end_of_data)
{
    struct Case {
        std::vector<std::string> pieces;
        KeyValueRecord expected;
    } cases[] = {
        // LF CR and CR LF each end one line.
        {{"A: 1\n\rB: 2\r\nC: 3"}, {{"A", " 1"}, {"B", " 2"}, {"C", " 3"}}},
        // A continuation keeps the first line-end character only.
        {{"A: 1\r\n x"}, {{"A", " 1\rx"}}},
        {{"A: 1\n\r\tx"}, {{"A", " 1\nx"}}},
        // Two CRs in a row end the record.
        {{"A: 1\r\rB: 2"}, {{"A", " 1"}}},
        // 0xFF ends the line like the end of the data would; the record goes on.
        {{"A: 1\xFF" "B: 2"}, {{"A", " 1"}, {"B", " 2"}}},
        // Bytes from 0x80 are ordinary characters.
        {{"K\xE4: \xFC"}, {{"K\xE4", " \xFC"}}},
        // The reader refills across source reads: a line end split between them.
        {{"A: 1\r", "\nB: 2"}, {{"A", " 1"}, {"B", " 2"}}},
    };
    for (const Case& c : cases) {
        PieceSource source(c.pieces);
        KeyValueRecordReader reader;
        EXPECT_TRUE(reader.readRecord(source));
        EXPECT_EQ(reader.record, c.expected) << c.pieces[0];
    }
}

TEST(KeyValueRecordReader, each_call_starts_with_an_empty_record)
{
    PieceSource source({"A: 1\r", "\r", "B: 2\r", "\r", "\r"});
    KeyValueRecordReader reader;
    EXPECT_TRUE(reader.readRecord(source));
    EXPECT_EQ(reader.record, (KeyValueRecord{{"A", " 1"}}));
    EXPECT_TRUE(reader.readRecord(source));
    EXPECT_EQ(reader.record, (KeyValueRecord{{"B", " 2"}}));
    EXPECT_FALSE(reader.readRecord(source));
    EXPECT_TRUE(reader.record.empty());
}

TEST(KeyValueRecordReader, keys_are_ordered_as_unsigned_bytes)
{
    PieceSource source({"b: 1\r", "\xE4: 2\r", "a: 3\r", "ab: 4\r"});
    KeyValueRecordReader reader;
    ASSERT_TRUE(reader.readRecord(source));
    std::vector<std::string> keys;
    for (const auto& [key, value] : reader.record)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "ab", "b", "\xE4"}));
}
