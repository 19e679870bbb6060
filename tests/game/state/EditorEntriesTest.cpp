// The mission entries only the editor writes: end-user scripts and user
// texts, round-tripped through real archives and read back damaged.
#include "fixtures/MemoryArchive.h"
#include "fixtures/StartedEditor.h"
#include "functional/fs/StringTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Four-character tags name the scripts entry and the user-texts entry inside an archive.
constexpr uint32_t ScriptsTag = makeArchiveTag('s', 'c', 'r', 'p');
constexpr uint32_t TextsTag = makeArchiveTag('u', 't', 'x', 't');

// Little-endian record bytes.
struct Bytes {
    std::vector<uint8_t> data;
    // Writes the value low byte first. For example, 0x01020304 becomes 04 03 02 01.
    Bytes& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    // Appends the string bytes, then zero-pads up to field. With field 0 nothing is padded, and a
    // longer string is not cut. For example, raw("euai_01.cs", 64) gives 10 bytes plus 54 zeros.
    Bytes& raw(const std::string& s, size_t field = 0)
    {
        data.insert(data.end(), s.begin(), s.end());
        for (size_t i = s.size(); i < field; ++i)
            data.push_back(0);
        return *this;
    }
    // The length counts the terminator. For example, "Name" becomes 05 00 00 00 followed by the
    // four letters and a zero, 9 bytes in all.
    Bytes& text(const std::string& s) { return u32(uint32_t(s.size() + 1)).raw(s).raw("", 1); }
};

std::string fileOf(const char* name)
{
    // Scripts are read from the source tree's data/scripts folder. A file that cannot be opened
    // yields an empty string, which callers assert against.
    std::FILE* f = std::fopen((std::string(ZK3_SOURCE_DIR) + "/data/scripts/" + name).c_str(), "rb");
    std::string text;
    if (!f)
        return text;
    char buffer[4096];
    size_t n;
    // Reads in 4096-byte chunks until fread returns 0.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    std::fclose(f);
    return text;
}

// Adds three players, 4, 5 and 6, to the started editor. The tests treat them as records 1 to 3 of
// the player table.
struct EditorEntries : StartedEditorState {
    void SetUp() override
    {
        StartedEditorState::SetUp();
        p4 = session->newPlayer(4, 100, "North", false, 1, 0, false);
        p5 = session->newPlayer(5, 200, "River", false, 1, 0, false);
        p6 = session->newPlayer(6, 300, "Hill", false, 1, 0, false);
        state->fillPlayerData();
        ASSERT_EQ(state->playerCount, 3);
        // The process id keeps the temporary archive apart from other runs at the same time.
        path = std::filesystem::temp_directory_path() / ("state30-entries-" + std::to_string(::getpid()) + ".ca");
        ArchiveSystem* system = nullptr;
        ASSERT_TRUE(getArchiveSystem(&system));
        // The archive system is kept so TearDown can release it, but only when it was obtained.
        archives = system;
    }
    void TearDown() override
    {
        // Removing a path that was never created returns false without throwing.
        std::filesystem::remove(path);
        if (archives)
            archives->release();
        StartedEditorState::TearDown();
    }
    void choose(int record, const char* name)
    {
        state->players[record].scriptChosen = 1;
        state->players[record].setScriptFileName(name);
    }
    // Returns an empty vector when the entry cannot be opened, so a missing entry and an empty one
    // compare the same. Reading stops at a failed read or a read of zero bytes.
    std::vector<uint8_t> entryBytes(Archive* archive, uint32_t tag)
    {
        ArchiveEntry* entry = nullptr;
        std::vector<uint8_t> bytes;
        if (!archive->openEntry(tag, "sav0", &entry))
            return bytes;
        uint8_t buffer[4096];
        uint32_t got = 0;
        while (entry->read(sizeof buffer, buffer, &got) && got > 0)
            bytes.insert(bytes.end(), buffer, buffer + got);
        entry->release();
        return bytes;
    }
    // Loads from a memory archive holding only this entry under "sav0". The captured stderr is
    // returned so cases can check whether the load logged anything.
    std::string loadScripts(const std::vector<uint8_t>& bytes)
    {
        MemoryArchive archive;
        archive.put(ScriptsTag, "sav0", bytes);
        testing::internal::CaptureStderr();
        state->loadScriptsFromArchive("sav0", &archive);
        return testing::internal::GetCapturedStderr();
    }
    std::string loadTexts(const std::vector<uint8_t>& bytes)
    {
        MemoryArchive archive;
        archive.put(TextsTag, "sav0", bytes);
        testing::internal::CaptureStderr();
        state->loadUserTexts(&archive, "sav0");
        return testing::internal::GetCapturedStderr();
    }
    // Clears every player's choice, size and name, so each case starts with no script taken.
    void forgetScripts()
    {
        for (PlayerData& p : state->players) {
            p.scriptChosen = 0;
            p.scriptSize = 0;
            p.setScriptFileName("");
        }
    }

    RecordHandle p4 = 0, p5 = 0, p6 = 0;
    std::filesystem::path path;
    ArchiveSystem* archives = nullptr;
};

TEST_F(EditorEntries, scripts_and_texts_round_trip_through_an_archive_file)
{
    choose(1, "euai_01.cs");
    choose(3, "euhu_01.cs");
    choose(2, "euai_07.cs");  // no such file: a block of size 0
    // Record 4 is past playerCount 3, so its choice must not reach the archive.
    state->players[4].scriptChosen = 1;  // a free slot never writes a block
    state->players[4].setScriptFileName("euai_01.cs");
    state->mission.missionName = "North against river";
    state->mission.longText = "Long text.\nSecond line.";

    Archive* archive = nullptr;
    ASSERT_TRUE(archives->createArchive(path.c_str(), &archive));
    testing::internal::CaptureStderr();
    state->savePlayerScripts(archive, "sav0");
    state->saveUserTexts(archive, "sav0");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(archive->commit());
    archive->release();
    // Record 1 is logged as player4, the id the record was created with.
    EXPECT_NE(log.find("saving script named euai_01.cs , for player4\n"), std::string::npos) << log;
    EXPECT_NE(log.find("unable to open enduser script file: euai_07.cs\n"), std::string::npos) << log;

    ASSERT_TRUE(archives->openArchive(path.c_str(), &archive));
    const std::string ai = fileOf("euai_01.cs"), human = fileOf("euhu_01.cs");
    ASSERT_FALSE(ai.empty());
    Bytes scripts;
    // The count is 3, one block per chosen record within playerCount. Each block is an id, a
    // 64-byte name field, a size, and that many script bytes.
    scripts.u32(3);
    scripts.u32(4).raw("euai_01.cs", 64).u32(uint32_t(ai.size())).raw(ai);
    // A script file that is missing still gets a block, with size 0 and no bytes.
    scripts.u32(5).raw("euai_07.cs", 64).u32(0);
    scripts.u32(6).raw("euhu_01.cs", 64).u32(uint32_t(human.size())).raw(human);
    EXPECT_EQ(entryBytes(archive, ScriptsTag), scripts.data);
    Bytes texts;
    // The short text was never set and is written as length 0 with no bytes. After the long text
    // comes a 1 and the goal summary, empty here.
    texts.text("North against river").u32(0).text("Long text.\nSecond line.").u32(1).text("");
    EXPECT_EQ(entryBytes(archive, TextsTag), texts.data) << "no goals: an empty summary";
    for (const PlayerData& p : state->players)
        EXPECT_EQ(p.scriptData, nullptr) << "held only while the entry is written";

    forgetScripts();
    // Stale values are set so the load is seen to replace them. shortText must become absent
    // because its saved length was 0.
    state->mission.missionName = "old";
    state->mission.shortText = "old";
    state->loadUserTexts(archive, "sav0");
    state->loadScriptsFromArchive("sav0", archive);
    archive->release();
    EXPECT_EQ(state->mission.missionName, "North against river");
    EXPECT_FALSE(state->mission.shortText.has_value());
    EXPECT_EQ(state->mission.longText, "Long text.\nSecond line.");
    struct Expected {
        int record;
        uint8_t chosen;
        const char* name;
        uint32_t size;
    };
    const Expected expected[] = {{1, 1, "euai_01.cs", uint32_t(ai.size())}, {2, 1, "euai_07.cs", 0},
                                 {3, 1, "euhu_01.cs", uint32_t(human.size())}, {4, 0, "", 0}};
    for (const Expected& e : expected) {
        EXPECT_EQ(state->players[e.record].scriptChosen, e.chosen) << e.record;
        EXPECT_EQ(state->players[e.record].getScriptFileName(), e.name) << e.record;
        EXPECT_EQ(state->players[e.record].scriptSize, e.size) << e.record;
    }
}

TEST_F(EditorEntries, nothing_chosen_writes_no_scripts_entry_and_a_missing_entry_changes_nothing)
{
    MemoryArchive archive;
    testing::internal::CaptureStderr();
    state->savePlayerScripts(&archive, "sav0");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("savePlayerScripts: no player scripts were selected by the user\n"),
              std::string::npos);
    EXPECT_TRUE(entryBytes(&archive, ScriptsTag).empty());
    choose(2, "euhu_01.cs");
    // With no scripts entry the load leaves the choice made just before it.
    state->loadScriptsFromArchive("sav0", &archive);
    EXPECT_EQ(state->players[2].getScriptFileName(), "euhu_01.cs");

    // A mission without user texts leaves none of an earlier one.
    state->mission.missionName = "earlier";
    state->loadUserTexts(&archive, "sav0");
    EXPECT_FALSE(state->mission.missionName.has_value());
}

TEST_F(EditorEntries, damaged_scripts_entries_keep_what_came_whole)
{
    // One complete block is 4 + 64 + 4 + 3 = 75 bytes. With the 4-byte count first, the second
    // block starts at byte 79.
    const Bytes good = Bytes().u32(4).raw("euai_01.cs", 64).u32(3).raw("abc");
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool firstTaken;  // record 1 (player 4) gets euai_01.cs
        bool secondTaken; // record 2 (player 5) gets euhu_02.cs
        bool logged;
    };
    // The count is written separately from the blocks, so it can disagree with them.
    auto entry = [&](uint32_t count, std::initializer_list<std::vector<uint8_t>> blocks) {
        Bytes b;
        b.u32(count);
        for (const auto& block : blocks)
            b.data.insert(b.data.end(), block.begin(), block.end());
        return b.data;
    };
    const auto second = Bytes().u32(5).raw("euhu_02.cs", 64).u32(0).data;
    // Cuts the whole two-block entry down to keep bytes. For example, cut(74) ends inside the
    // first block's size field, which spans bytes 72 to 75.
    auto cut = [&](size_t keep) {
        std::vector<uint8_t> all = entry(2, {good.data, second});
        all.resize(keep);
        return all;
    };
    std::vector<Case> cases = {
        {"whole", entry(2, {good.data, second}), true, true, false},
        {"cut in the count", cut(2), false, false, true},
        {"cut in the id", cut(6), false, false, true},
        {"cut in the name", cut(4 + 4 + 30), false, false, true},
        {"cut in the size", cut(4 + 4 + 64 + 2), false, false, true},
        {"cut in the script bytes", cut(4 + 4 + 64 + 4 + 1), false, false, true},
        {"cut in the second block", cut(4 + good.data.size() + 10), true, false, true},
        {"a size past the entry", entry(2, {Bytes().u32(4).raw("euai_01.cs", 64).u32(0xFFFFFFFF).data, second}),
         false, false, true},
        {"a negative count", entry(0xFFFFFFFF, {good.data}), false, false, false},
        {"a count past the blocks", entry(0x7FFFFFFF, {good.data}), true, false, true},
        {"a path", entry(2, {Bytes().u32(4).raw("../x.cs", 64).u32(0).data, second}), false, true, true},
        {"a tagged name", entry(1, {Bytes().u32(4).raw("imag:ui.tga", 64).u32(0).data}), false, false, true},
        {"a name without its zero", entry(1, {Bytes().u32(4).raw(std::string(64, 'e')).u32(0).data}), false, false, true},
        {"a player without record", entry(2, {Bytes().u32(9).raw("euai_01.cs", 64).u32(0).data, second}), false, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forgetScripts();
        const std::string log = loadScripts(c.bytes);
        EXPECT_EQ(state->players[1].getScriptFileName() == "euai_01.cs", c.firstTaken);
        EXPECT_EQ(state->players[2].getScriptFileName() == "euhu_02.cs", c.secondTaken);
        // The row's logged flag is checked against whether stderr was empty.
        EXPECT_EQ(!log.empty(), c.logged) << log;
    }
}

TEST_F(EditorEntries, damaged_text_entries_leave_the_cut_text_and_the_rest_none)
{
    // The layout is: Name at bytes 0 to 8, Short at 9 to 18, Long at 19 to 27, then the 1 and "A".
    // So cut(11) ends inside the short text's length, and cut(25) ends inside the long text's
    // bytes.
    const auto whole = Bytes().text("Name").text("Short").text("Long").u32(1).text("A").data;
    auto cut = [&](size_t keep) { return std::vector<uint8_t>(whole.begin(), whole.begin() + keep); };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* name;
        const char* shortText;
        const char* longText;
    };
    const Case cases[] = {
        {"whole", whole, "Name", "Short", "Long"},
        {"cut in the first length", cut(2), nullptr, nullptr, nullptr},
        {"cut in the name", cut(7), nullptr, nullptr, nullptr},
        {"cut in the short length", cut(11), "Name", nullptr, nullptr},
        {"cut in the long text", cut(4 + 5 + 4 + 6 + 4 + 2), "Name", "Short", nullptr},
        {"a length of 0xFFFFFFFF", Bytes().text("Name").u32(0xFFFFFFFF).raw("Short").data, "Name", nullptr, nullptr},
        {"a text without its zero", Bytes().u32(4).raw("Name").u32(0).u32(0).data, "Name", nullptr, nullptr},
        {"a zero inside", Bytes().u32(6).raw("Na").raw("", 1).raw("me").u32(0).u32(0).data, "Na", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // shortText is set each round, so a row expecting none shows the load cleared it.
        state->mission.shortText = "earlier";
        loadTexts(c.bytes);
        auto expect = [](const std::optional<std::string>& got, const char* want) {
            if (want)
                EXPECT_EQ(got, std::string(want));
            else
                EXPECT_FALSE(got.has_value()) << *got;
        };
        expect(state->mission.missionName, c.name);
        expect(state->mission.shortText, c.shortText);
        expect(state->mission.longText, c.longText);
    }
}

TEST_F(EditorEntries, the_goal_summary_joins_the_captions_with_the_connective_words)
{
    testing::internal::CaptureStderr();
    // Loading the goal definitions logs; that output is captured and dropped.
    ASSERT_TRUE(state->goalParser.loadGoals());
    testing::internal::GetCapturedStderr();
    const std::string a = " greater (count-buildings(4),3 )", b = " destroy-opponent(5)", c = " destroyRobberFortress()";
    // Gives the first caption of the first group, or an empty string when the parser produced
    // none.
    auto caption = [&](const std::string& goal) {
        std::vector<std::list<GoalCaption>> out;
        state->goalParser.extractGoalsNice(goal, out, false, session);
        return out.empty() ? std::string() : out.front().front().text;
    };
    // The connective words come from the string table. They are asserted to be "or" and "and" so
    // the expected summaries can spell them out.
    const std::string orWord = loadTableString(41158), andWord = loadTableString(11500);
    ASSERT_EQ(orWord, "or");
    ASSERT_EQ(andWord, "and");
    struct Case {
        std::string expression;
        std::string summary;
    };
    const Case cases[] = {
        {"or (" + a + "," + b + "," + c + ")", caption(a) + " or " + caption(b) + " or " + caption(c)},
        {"and (" + a + "," + b + ")", caption(a) + " and " + caption(b)},
        {b, caption(b)},
        {"", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.expression);
        // Condition 0 is made current so the summary is built from the expression just set.
        state->mission.conditionIndex = 0;
        state->mission.conditions[0].singleGoals.text = k.expression;
        MemoryArchive archive;
        state->saveUserTexts(&archive, "sav0");
        EXPECT_EQ(state->goalSummary(), k.summary);
        // The names and texts were never set in this fixture, so three zero lengths come first,
        // then the 1 and the summary.
        EXPECT_EQ(entryBytes(&archive, TextsTag), Bytes().u32(0).u32(0).u32(0).u32(1).text(k.summary).data);
    }
    // Confirms the parser gave a real caption, so the rows compare more than the connective words.
    EXPECT_FALSE(caption(a).empty());
}

} // namespace
