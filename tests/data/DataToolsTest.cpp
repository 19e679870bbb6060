// The build tools refuse sources that the game would misread, and accept
// well-formed ones.
#include "DataFiles.h"

#include <gtest/gtest.h>


using namespace datatest;

namespace {

// One run of textres. The fields are a label, the mode given as its first argument, the trailing
// field count (empty when the mode takes none), the input text, and whether the run must exit with
// 0 and write its output.
struct TextCase {
    const char* what;
    const char* kind;
    const char* fields;
    std::string text;
    bool accepted;
};

TEST(DataTools, textres_refuses_text_the_readers_would_misparse)
{
    // In lines mode with 11 fields, "A;1;1;2;3;4;5;6;7;8;9" splits into 11 fields and passes after
    // a // line. The next case has 10 fields and is refused.
    const TextCase cases[] = {
        {"plain records", "kv", "", "Name: A\nType: 1\n\nName: B\nType: 2\n", true},
        {"comment key", "kv", "", "*Comment: x\n\nName: A\n", true},
        {"stray carriage return", "kv", "", "Name: A\r\nType: 1\n", false},
        {"trailing blank", "kv", "", "Name: A \nType: 1\n", false},
        {"blank-only line between records", "kv", "", "Name: A\n \nName: B\n", false},
        {"two empty lines hide later records", "kv", "", "Name: A\n\n\nName: B\n", false},
        {"line without colon", "kv", "", "Name: A\nbroken line\nType: 1\n", false},
        {"colon first", "kv", "", ": A\n", false},
        {"blank inside key", "kv", "", "Na me: A\n", false},
        {"continuation line", "kv", "", "Child: A B\n C\n", false},
        {"empty first line", "kv", "", "\nName: A\n", false},
        {"byte 0xFF", "kv", "", "Name: A\xff" "B\n", false},
        {"food line with all fields", "lines", "11", "// c\nA;1;1;2;3;4;5;6;7;8;9\n", true},
        {"food line short of a field", "lines", "11", "A;1;1;2;3;4;5;6;7;8\n", false},
        {"empty line stops a line table", "lines", "", "Wood;Stone\n\nHut;1;2\n", false},
        {"empty lines allowed in token files", "plain", "", "#beginTable 1\n\nWood 2\n#endTable\n", true},
        {"line longer than the reader's buffer", "plain", "", std::string(1024, 'x') + "\n", false},
    };
    TempDir dir;
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::path in = dir.path() / "in.db", out = dir.path() / "out.db";
        // An accepted case leaves out.db behind, so removing it makes the existence check below
        // reflect this run alone.
        std::filesystem::remove(out);
        // Binary mode writes each byte as given, so the cases with a stray or missing carriage
        // return reach the tool exactly as spelled.
        std::ofstream(in, std::ios::binary) << c.text;
        // runTool gives -1 when the tool did not run or was killed by a signal. Such a crash
        // therefore fails both the accept and the refuse expectations.
        int rc = runTool("textres", std::string(c.kind) + " " + quoted(in) + " " + quoted(out) + " " + c.fields);
        // Refusal has to be exit code 1 exactly; any other failure code counts as wrong.
        EXPECT_EQ(rc, c.accepted ? 0 : 1);
        EXPECT_EQ(std::filesystem::exists(out), c.accepted);
    }
}

TEST(DataTools, textres_writes_crlf_line_ends_and_drops_trailing_empty_lines)
{
    TempDir dir;
    std::ofstream(dir.path() / "in.db", std::ios::binary) << "Name: A\n\nName: B\n\n\n";
    ASSERT_EQ(runTool("textres", "kv " + quoted(dir.path() / "in.db") + " " + quoted(dir.path() / "out.db")), 0);
    // Traced: each of the four kept line ends becomes CR LF. The last line keeps its own ending,
    // and the two empty lines after it are dropped.
    EXPECT_EQ(readFile(dir.path() / "out.db"), "Name: A\r\n\r\nName: B\r\n");
}

struct SchemaCase {
    const char* what;
    std::string schema;
    bool accepted;
};

TEST(DataTools, dbschema_refuses_definitions_the_database_would_misread)
{
    // Every accepted schema starts with this line; the case "table before the database line"
    // leaves it out.
    const std::string head = "database zk3MainDatabase\n";
    // Worked cases: a u32 at offset 2 ends at byte 6, past a 4-byte record. A u32 at 0 and a u16
    // at 2 both cover bytes 2 and 3. LongFieldName123 and LongFieldName124 differ only in their
    // sixteenth character.
    const SchemaCase cases[] = {
        {"fields, index and relation", head + "table A 8\n  Id u32 0\n  index A.Id Id\ntable B 4\nrelation a2b A B\n", true},
        {"bits sharing a byte", head + "table A 1\n  X bit8 0 0\n  Y bit8 1 0\n", true},
        {"field beyond the record", head + "table A 4\n  Id u32 2\n", false},
        {"overlapping fields", head + "table A 8\n  Id u32 0\n  Low u16 2\n", false},
        {"index on a fixed character run", head + "table A 8\n  Tag chars 8 0\n  index A.Tag Tag\n", false},
        {"index on a missing field", head + "table A 8\n  index A.Id Id\n", false},
        {"names equal in their first 15 characters", head + "table A 8\n  LongFieldName123 u8 0\n  LongFieldName124 u8 1\n", false},
        {"relation to an undefined table", head + "table A 8\nrelation a2b A B\n", false},
        {"record larger than a page", head + "table A 5000\n", false},
        {"table before the database line", "table A 4\n", false},
        {"unknown field type", head + "table A 8\n  Id u24 0\n", false},
    };
    TempDir dir;
    for (const SchemaCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir.path() / "s.schema") << c.schema;
        int rc = runTool("dbschema", quoted(dir.path() / "s.schema") + " " + quoted(dir.path() / "out"));
        // Only the exit code is checked here; the output of a refused schema is not read.
        EXPECT_EQ(rc, c.accepted ? 0 : 1);
    }
}

TEST(DataTools, dbschema_writes_chunks_with_ids_from_four_and_cut_names)
{
    TempDir dir;
    std::ofstream(dir.path() / "s.schema") << "database Test\n"
                                              "table First 8\n  Value u16 2\n  Flag bit8 4 4\n  index First.Value Value\n"
                                              "table Second 4\n"
                                              "relation aVeryLongRelationName First Second 2\n";
    ASSERT_EQ(runTool("dbschema", quoted(dir.path() / "s.schema") + " " + quoted(dir.path() / "out")), 0);
    // Traced layout: the table chunk starts at 24. Its name field ends at 48, followed by field
    // count, index count and record size. Each field takes 28 bytes (16 for the name, then offset,
    // type and width or bit), so the fields start at 60 and 88. The index follows at 116, with its
    // own name and its field's name.
    std::string b = readFile(dir.path() / "out");
    // database 8+16, table 8+28+2*28+32, table 8+28, relation 8+28
    ASSERT_EQ(b.size(), 24u + 124u + 36u + 36u);
    EXPECT_EQ(u32At(b, 0), 0xDABA0001u);
    EXPECT_EQ(textAt(b, 8, 16), "Test");
    EXPECT_EQ(u32At(b, 24), 0xDABA0002u);
    EXPECT_EQ(u32At(b, 28), 28u);
    EXPECT_EQ(u32At(b, 48), 2u);  // fields
    EXPECT_EQ(u32At(b, 52), 1u);  // indexes
    EXPECT_EQ(u32At(b, 56), 8u);  // record size
    EXPECT_EQ(textAt(b, 60, 16), "Value");
    EXPECT_EQ(u32At(b, 76), 2u);  // offset
    EXPECT_EQ(u32At(b, 80), 3u);  // 16-bit type
    EXPECT_EQ(u32At(b, 84), 2u);  // width
    EXPECT_EQ(u32At(b, 104), 4u);
    EXPECT_EQ(u32At(b, 112), 5u); // bit 4 is stored as its number plus one
    EXPECT_EQ(textAt(b, 116, 16), "First.Value");
    EXPECT_EQ(textAt(b, 132, 16), "Value");
    // The relation chunk follows the 24-byte database chunk, the 124-byte first table and the
    // 36-byte second table.
    size_t rel = 24 + 124 + 36;
    EXPECT_EQ(u32At(b, rel), 0xDABA0003u);
    // The 16-byte name field keeps 15 characters and a terminating NUL, so "aVeryLongRelationName"
    // is cut to "aVeryLongRelati".
    EXPECT_EQ(textAt(b, rel + 8, 16), "aVeryLongRelati");
    // Tables are numbered from 4 in the order they are written: First is 4 and Second is 5. The
    // trailing 2 is the relation line's last number.
    EXPECT_EQ(u32At(b, rel + 24), 4u);
    EXPECT_EQ(u32At(b, rel + 28), 5u);
    EXPECT_EQ(u32At(b, rel + 32), 2u);
}

TEST(DataTools, stabc_places_each_text_by_its_id)
{
    TempDir dir;
    std::ofstream(dir.path() / "s.txt") << "# comment\n41187 Title\n41189 Two\\nlines\n41199 Last\n";
    ASSERT_EQ(runTool("stabc", quoted(dir.path() / "s.txt") + " " + quoted(dir.path() / "out")), 0);
    // The file starts with a 64-byte header of 16 end offsets, and the texts follow it. Text i
    // runs from the end of text i - 1 (0 for the first) to its own end.
    std::string e = readFile(dir.path() / "out" / "00000a0e");
    ASSERT_GE(e.size(), 64u);
    auto text = [&](unsigned index) {
        uint32_t start = index == 0 ? 0 : u32At(e, 4 * (index - 1));
        uint32_t end = u32At(e, 4 * index);
        return e.substr(64 + start, end - start);
    };
    // Ids 41187, 41189 and 41199 land at indexes 3, 5 and 15, the same distances apart as the ids.
    // The # line adds no text.
    EXPECT_EQ(text(3), "Title");
    // Index 4 has no id in the source, so its end equals its start.
    EXPECT_EQ(text(4), "");
    // The two source characters \n become a real line feed.
    EXPECT_EQ(text(5), "Two\nlines");
    EXPECT_EQ(text(15), "Last");
    // The last offset, at 60, gives the total length of the texts, so nothing follows the last
    // text.
    EXPECT_EQ(e.size(), 64u + u32At(e, 60));

    // Each of these is refused with exit code 1: id 0, an id too large, a repeated id, an unknown
    // escape, and a line that does not start with a number.
    for (const char* bad : {"0 no text\n", "70000 too big\n", "12 a\n12 twice\n", "12 bad \\q escape\n", "x12 a\n"}) {
        SCOPED_TRACE(bad);
        std::ofstream(dir.path() / "bad.txt") << bad;
        EXPECT_EQ(runTool("stabc", quoted(dir.path() / "bad.txt") + " " + quoted(dir.path() / "bad")), 1);
    }
}

} // namespace
