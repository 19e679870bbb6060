/*
 * Runs the built archive-tool as a child process through the shell and checks what it leaves
 * behind: exit code, standard output and error, the files it writes, and, by opening its archives
 * with the library through the ArchiveTestSupport helpers, the entries it stored. The ArchiveTool
 * fixture builds each command from shell-quoted parts and redirects both streams into files in the
 * test folder, then reads them back, so every call of run overwrites the previous captures.
 * sampleSource gives a folder tree that most tests pack first. The tests then list, extract,
 * re-identify or damage the result.
 */
#include "archive/ArchiveTestSupport.h"

#include <map>
#include <sstream>

using namespace archivetest;

namespace {

// What one run of the tool left behind: exitCode is -1 when the child did not end normally, and
// out and err hold the full captured streams.
struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Wraps text in single quotes so the shell passes it as one word with no expansion. Each embedded
// quote closes the quoted run, adds an escaped quote and reopens it, so it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string readText(const fs::path& path)
{
    Bytes bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Counts newline characters, so a message without a final newline counts as zero lines and two
// messages count as two; the one-line checks rely on this.
int countLines(const std::string& text)
{
    return int(std::count(text.begin(), text.end(), '\n'));
}

class ArchiveTool : public ArchiveTest {
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        // Stops each test before any run when the binary is absent, instead of failing later with
        // unrelated shell errors.
        ASSERT_TRUE(fs::is_regular_file(tool_)) << tool_ << " is built with the whole project";
    }

    // Builds one shell command from the quoted tool path, each quoted argument, and redirections
    // of stdout and stderr into stdout.txt and stderr.txt. Those files are read back whole once
    // std::system returns.
    ToolRun run(const std::vector<std::string>& args)
    {
        std::string command = shellQuoted(tool_.string());
        for (const auto& arg : args)
            command += " " + shellQuoted(arg);
        const fs::path out = file("stdout.txt");
        const fs::path err = file("stderr.txt");
        command += " >" + shellQuoted(out.string()) + " 2>" + shellQuoted(err.string());
        const int status = std::system(command.c_str());
        // std::system gives the wait status: the exit code sits in the second
        // byte when the child ended normally.
        const int exitCode = (status & 0x7f) == 0 ? (status >> 8) & 0xff : -1;
        return ToolRun{exitCode, readText(out), readText(err)};
    }

    // Checks the tool's failure convention: exit code 1 and exactly one newline on standard error.
    // what labels any failed expectation.
    void expectOneLineFailure(const std::vector<std::string>& args, const std::string& what)
    {
        ToolRun result = run(args);
        EXPECT_EQ(result.exitCode, 1) << what;
        EXPECT_EQ(countLines(result.err), 1) << what << ": " << result.err;
    }

    // Every file below a folder, by relative path.
    static std::map<std::string, Bytes> tree(const fs::path& root)
    {
        // A std::map orders by path, so two trees compare equal exactly when they hold the same
        // relative paths with the same bytes, whatever order the walk visits them in; folders
        // without files leave no trace.
        std::map<std::string, Bytes> files;
        for (const auto& item : fs::recursive_directory_iterator(root)) {
            if (item.is_regular_file())
                files[fs::relative(item.path(), root).string()] = readFile(item.path());
        }
        return files;
    }

    // A source folder with bare names, a ':' name, a hex tag, a full-length
    // name and a German variant.
    fs::path sampleSource()
    {
        // Entries are placed as tag-folder/name, and a lang- folder above a tag folder marks a
        // language variant. The 31-character name sits at the length limit. randomBytes(5000, 3)
        // is called again in later tests and compared by value, so it must give the same bytes for
        // the same arguments.
        const fs::path root = file("src");
        writeFile(root / "none" / "arial9.fif", bytesOf("font"));
        writeFile(root / "text" / "c:gamedata.db", bytesOf("english"));
        writeFile(root / "text" / std::string(31, 'l'), bytesOf("long name"));
        writeFile(root / "daba0001" / "zk3MainDatabase", randomBytes(5000, 3));
        writeFile(root / "imag" / "empty", {});
        writeFile(root / "lang-0407" / "text" / "c:gamedata.db", bytesOf("deutsch"));
        return root;
    }

    // Fixed location inside the build folder, checked by SetUp before every test.
    const fs::path tool_ = fs::path(ZK3_BINARY_DIR) / "tools" / "archive-tool";
};

} // namespace

TEST_F(ArchiveTool, pack_then_extract_gives_back_the_same_tree)
{
    const fs::path source = sampleSource();
    ToolRun packed = run({"pack", source.string(), file("a.ca").string()});
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    ToolRun extracted = run({"extract", file("a.ca").string(), file("out").string()});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
    // Whole trees are compared, so extract must recreate every folder level, lang-0407/text
    // included, and write each file's exact bytes, the empty one too.
    EXPECT_EQ(tree(file("out")), tree(source));
}

TEST_F(ArchiveTool, packed_entries_are_read_by_the_library_with_language_variants)
{
    ASSERT_EQ(run({"pack", sampleSource().string(), file("a.ca").string()}).exitCode, 0);
    Archive* archive = openRead(file("a.ca"));
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(readEntry(archive, kNone, "arial9.fif"), bytesOf("font"));
    EXPECT_EQ(readEntry(archive, 0xDABA0001, "zk3MainDatabase"), randomBytes(5000, 3));
    EXPECT_EQ(readEntry(archive, kImag, "empty"), Bytes{});

    // Variants are not listed; each plain entry once.
    uint32_t count = 0;
    ArchiveIterator* iterator = nullptr;
    ASSERT_TRUE(archive->createIterator(&iterator));
    ASSERT_TRUE(iterator->getCount(&count));
    iterator->release();
    // sampleSource writes six files; the lang-0407 variant is not counted, leaving five.
    EXPECT_EQ(count, 5u);

    // Setting the language on the shared system changes which stored variant a read of the same
    // key returns. A key with no variant for that language falls back to its plain entry.
    system_->setLanguage(0x0407);
    EXPECT_EQ(readEntry(archive, kText, "c:gamedata.db"), bytesOf("deutsch"));
    EXPECT_EQ(readEntry(archive, kNone, "arial9.fif"), bytesOf("font")) << "no variant: the plain entry";
    system_->setLanguage(0x0409);
    // No lang-0409 folder was packed, so the plain entry comes back again.
    EXPECT_EQ(readEntry(archive, kText, "c:gamedata.db"), bytesOf("english"));
    archive->release();
}

TEST_F(ArchiveTool, variant_without_a_plain_entry_is_found_only_in_its_language)
{
    // Only a variant exists for this key; no plain stab/00001000 is written.
    writeFile(file("src") / "lang-0407" / "stab" / "00001000", bytesOf("nur deutsch"));
    ASSERT_EQ(run({"pack", file("src").string(), file("a.ca").string()}).exitCode, 0);
    Archive* archive = openRead(file("a.ca"));
    ASSERT_NE(archive, nullptr);
    const uint32_t stab = makeArchiveTag('s', 't', 'a', 'b');
    system_->setLanguage(0x0407);
    EXPECT_EQ(readEntry(archive, stab, "00001000"), bytesOf("nur deutsch"));
    system_->setLanguage(0x0409);
    // With another language set there is no plain entry to fall back on, so the read yields no
    // value at all.
    EXPECT_FALSE(readEntry(archive, stab, "00001000").has_value());
    // The helper's listing leaves variants out, so this archive lists as empty.
    EXPECT_TRUE(listEntries(archive).empty());
    archive->release();
}

TEST_F(ArchiveTool, list_prints_tag_name_and_size_per_entry)
{
    ASSERT_EQ(run({"pack", sampleSource().string(), file("a.ca").string()}).exitCode, 0);
    ToolRun listed = run({"list", file("a.ca").string()});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    std::vector<std::string> lines;
    std::istringstream in(listed.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Both sides are sorted because the test fixes no listing order. Each line is the tag folder,
    // a tab, the name, a tab and the byte count: 'font' is 4, 'english' and 'deutsch' are 7 and
    // 'long name' is 9, and the variant's folder keeps its lang-0407 prefix.
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> expected = {
        "daba0001\tzk3MainDatabase\t5000",
        "imag\tempty\t0",
        "lang-0407/text\tc:gamedata.db\t7",
        "none\tarial9.fif\t4",
        "text\t" + std::string(31, 'l') + "\t9",
        "text\tc:gamedata.db\t7",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
}

TEST_F(ArchiveTool, tag_folders_may_be_spelled_in_hex_of_either_case)
{
    writeFile(file("src") / "6E6F6E65" / "bare", bytesOf("b"));
    writeFile(file("src") / "0000ABCD" / "bin", bytesOf("c"));
    ASSERT_EQ(run({"pack", file("src").string(), file("a.ca").string()}).exitCode, 0);
    Archive* archive = openRead(file("a.ca"));
    ASSERT_NE(archive, nullptr);
    // The upper-case hex folder is read as the same tag as kNone, so its file comes back under
    // kNone.
    EXPECT_EQ(readEntry(archive, kNone, "bare"), bytesOf("b"));
    EXPECT_EQ(readEntry(archive, 0x0000ABCD, "bin"), bytesOf("c"));
    archive->release();
}

TEST_F(ArchiveTool, id_prints_and_sets_the_identifier)
{
    ASSERT_EQ(run({"pack", sampleSource().string(), file("a.ca").string()}).exitCode, 0);
    ToolRun shown = run({"id", file("a.ca").string()});
    ASSERT_EQ(shown.exitCode, 0);
    // A freshly packed archive prints its identifier as 32 '0' digits and a newline.
    EXPECT_EQ(shown.out, std::string(32, '0') + "\n");

    // Upper-case hex is accepted and printed back in lower case. The bytes keep digit-pair order,
    // so the sixth pair, 55, lands in id[5].
    ToolRun set = run({"id", file("a.ca").string(), "00112233445566778899AABBCCDDEEFF"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(run({"id", file("a.ca").string()}).out, "00112233445566778899aabbccddeeff\n");

    Archive* archive = openRead(file("a.ca"));
    ASSERT_NE(archive, nullptr);
    Identifier id{};
    ASSERT_TRUE(archive->getIdentifier(id.data()));
    EXPECT_EQ(id[0], 0x00);
    EXPECT_EQ(id[5], 0x55);
    EXPECT_EQ(id[15], 0xff);
    EXPECT_EQ(readEntry(archive, kNone, "arial9.fif"), bytesOf("font")) << "entries survive the new identifier";
    archive->release();
}

TEST_F(ArchiveTool, empty_folder_packs_to_an_empty_archive)
{
    fs::create_directories(file("src"));
    ASSERT_EQ(run({"pack", file("src").string(), file("a.ca").string()}).exitCode, 0);
    ToolRun listed = run({"list", file("a.ca").string()});
    EXPECT_EQ(listed.exitCode, 0);
    // An empty source folder still packs, and list then prints nothing, not even a newline.
    EXPECT_EQ(listed.out, "");
}

TEST_F(ArchiveTool, bad_source_folders_fail_with_one_line_and_leave_the_output_alone)
{
    struct Case {
        const char* what;
        std::vector<std::string> files;
    };
    // Each case is one rule the source folder breaks: 32 characters is one over the name limit,
    // toolong is neither four characters nor eight hex digits, lang-04071 has a digit too many,
    // and none and 6e6f6e65 are two spellings of one tag.
    const Case cases[] = {
        {"name of 32 characters", {"text/" + std::string(32, 'n')}},
        {"file outside a tag folder", {"loose.txt"}},
        {"folder that is no tag", {"toolong/x"}},
        {"folder inside a tag folder", {"text/sub/x"}},
        {"bad language folder", {"lang-04071/text/x"}},
        {"file directly in a language folder", {"lang-0407/x"}},
        {"one entry spelled twice", {"none/x", "6e6f6e65/x"}},
    };
    const Bytes previous = bytesOf("not touched");
    // Each case rebuilds src from scratch and refills out.ca with known bytes. pack must then fail
    // with one line and leave out.ca byte-identical, which shows every check runs before the
    // output is touched.
    for (const Case& c : cases) {
        fs::remove_all(file("src"));
        for (const auto& name : c.files)
            writeFile(file("src") / name, bytesOf("data"));
        writeFile(file("out.ca"), previous);
        expectOneLineFailure({"pack", file("src").string(), file("out.ca").string()}, c.what);
        EXPECT_EQ(readFile(file("out.ca")), previous) << c.what;
    }
    // A missing source folder fails the same way and also leaves out.ca alone.
    expectOneLineFailure({"pack", file("missing").string(), file("out.ca").string()}, "missing folder");
    EXPECT_EQ(readFile(file("out.ca")), previous);
}

TEST_F(ArchiveTool, damaged_inputs_and_usage_errors_fail_with_one_line)
{
    ASSERT_EQ(run({"pack", sampleSource().string(), file("good.ca").string()}).exitCode, 0);
    const Bytes good = readFile(file("good.ca"));
    // The first half of a good archive, cut mid-stream.
    writeFile(file("truncated.ca"), Bytes(good.begin(), good.begin() + long(good.size() / 2)));
    // 3000 pseudo-random bytes that form no archive.
    writeFile(file("random.ca"), randomBytes(3000, 5));
    Bytes damaged = good;
    // Flips bytes inside the first entry's compressed data, which follows the
    // 30-byte local header, the name and the extra field.
    const std::size_t dataStart = 30 + (good[26] | good[27] << 8) + (good[28] | good[29] << 8);
    // Offsets 26–27 and 28–29 hold the little-endian name and extra-field lengths of a ZIP local
    // header. With a 20-byte name and no extra field the data starts at 50, and bytes 60 and 61
    // are flipped.
    damaged[dataStart + 10] ^= 0xff;
    damaged[dataStart + 11] ^= 0xff;
    writeFile(file("damaged.ca"), damaged);

    // Usage errors (no arguments, an unknown command, missing or extra arguments), missing, cut,
    // random or damaged archives, a folder given as an archive, and bad identifiers must each
    // produce one error line and exit code 1.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"unpack", file("good.ca").string()},
        {"list"},
        {"pack", file("src").string()},
        {"list", file("missing.ca").string()},
        {"list", file("truncated.ca").string()},
        {"list", file("random.ca").string()},
        {"list", file("damaged.ca").string()},
        {"list", folder_.string()},
        {"extract", file("random.ca").string(), file("x").string()},
        {"extract", file("damaged.ca").string(), file("y").string()},
        {"id", file("truncated.ca").string()},
        {"id", file("good.ca").string(), "0011"},
        {"id", file("good.ca").string(), "zz112233445566778899aabbccddeeff"},
        {"id", file("missing.ca").string(), "00112233445566778899aabbccddeeff"},
    };
    for (const auto& args : cases) {
        std::string what;
        for (const auto& a : args)
            what += a + " ";
        expectOneLineFailure(args, what);
    }
    // id on missing.ca must fail without creating the file, and the rejected id calls must leave
    // good.ca unchanged.
    EXPECT_FALSE(fs::exists(file("missing.ca"))) << "id never creates an archive";
    EXPECT_EQ(readFile(file("good.ca")), good);
}

TEST_F(ArchiveTool, a_pack_that_cannot_be_completed_leaves_the_old_archive_byte_identical)
{
    ASSERT_EQ(run({"pack", sampleSource().string(), file("out.ca").string()}).exitCode, 0);
    const Bytes previous = readFile(file("out.ca"));
    // 64 blocks of ulimit -f are at least 32 KiB whichever block size the shell uses. The old
    // archive therefore fits below the limit, and only the 400 KiB noise entry can exceed it.
    ASSERT_LT(previous.size(), 32u * 1024);
    // Too big for the file size limit below: the commit's writes fail part way.
    writeFile(file("big") / "none" / "noise", randomBytes(400 * 1024, 9));

    struct Case {
        const char* what;
        const char* signalSetting;
    };
    // With SIGXFSZ ignored, a write past the limit fails with an error the tool can report, as on
    // a full disk. With the default action, the same write kills the process part way through the
    // commit.
    for (const Case& c : {Case{"a full disk", "trap '' XFSZ; "}, Case{"killed during the commit", ""}}) {
        SCOPED_TRACE(c.what);
        // exec replaces the shell with the tool, so the status seen is the tool's own, and the
        // ulimit applies only inside this sh -c.
        const std::string command = std::string(c.signalSetting) + "ulimit -f 64; exec " + shellQuoted(tool_.string()) +
                                    " pack " + shellQuoted(file("big").string()) + " " +
                                    shellQuoted(file("out.ca").string()) + " 2>" + shellQuoted(file("err.txt").string());
        const int status = std::system(("sh -c " + shellQuoted(command)).c_str());
        EXPECT_NE(status, 0);
        EXPECT_EQ(readFile(file("out.ca")), previous);
        // Only the trapped run ends through the tool's own error path, so only there are exit code
        // 1, the single error line and the removal of the .tmp file checked; a killed process
        // cannot clean up.
        if (*c.signalSetting) {
            EXPECT_EQ((status >> 8) & 0xff, 1);
            EXPECT_EQ(countLines(readText(file("err.txt"))), 1) << readText(file("err.txt"));
            for (const auto& item : fs::directory_iterator(folder_))
                EXPECT_EQ(item.path().filename().string().find(".tmp"), std::string::npos) << item.path();
        }
    }
    // After both attempts, the old archive must still open and list.
    ToolRun listed = run({"list", file("out.ca").string()});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
}

TEST_F(ArchiveTool, extract_refuses_to_write_through_a_planted_link)
{
    ASSERT_EQ(run({"pack", sampleSource().string(), file("a.ca").string()}).exitCode, 0);
    fs::create_directories(file("outside"));
    struct Case {
        const char* what;
        std::string link;    // below the target folder
        std::string target;  // where it points
    };
    const Case cases[] = {
        {"a tag folder", "text", file("outside").string()},
        {"a language folder", "lang-0407", file("outside").string()},
        {"a file", "none/arial9.fif", file("outside/victim").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own target folder, so a link left by one case cannot affect another.
        const fs::path root = file(std::string("x-") + c.what);
        fs::create_directories((root / c.link).parent_path());
        // Parent folders are made real first, then the last component becomes the link. Its target
        // need not exist, as in the file case.
        fs::create_symlink(c.target, root / c.link);
        ToolRun result = run({"extract", file("a.ca").string(), root.string()});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(countLines(result.err), 1) << result.err;
        // The error must name the link itself, below the target folder.
        EXPECT_NE(result.err.find((root / c.link).string()), std::string::npos) << result.err;
        EXPECT_TRUE(fs::is_empty(file("outside"))) << "nothing written outside the target folder";
    }
}
