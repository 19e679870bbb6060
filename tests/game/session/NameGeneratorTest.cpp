// Unit names from syllable ranges, over string tables built for the test.
#include "fixtures/TempFolder.h"
#include "functional/fs/FSFolderArchive.h"
#include "functional/fs/FSRootSystem.h"
#include "functional/random/CRandom.h"
#include "game/session/NameGenerator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using Range = GameSession::NameGenerator::SyllableRange;

// SetUp writes "id text" lines, compiles them with stabc into a string table, and mounts it as the
// root system the generator reads from. TearDown restores the previous root. The generator is
// cleared before and after each test.
struct Names : ::testing::Test {
    void SetUp() override
    {
        {
            std::ofstream strings(folder.file("strings.txt"));
            strings << "100 ka\n101 ke\n102 ki\n103 ko\n104 ku\n200 ra\n300 x\n301 y\n";
        }
        const std::string command = std::string("'") + ZK3_BINARY_DIR + "/tools/stabc' '" + folder.file("strings.txt")
                                    + "' '" + folder.file("stab") + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        savedRoot = theRootSystem;
        theRootSystem = new FSRootSystem();
        theRootSystem->mount(new FSFolderArchive(folder.file("stab").c_str()));
        generator.clear();
    }
    void TearDown() override
    {
        generator.clear();
        delete theRootSystem;
        theRootSystem = savedRoot;
    }

    TempFolder folder;
    FSRootSystem* savedRoot = nullptr;
    GameSession::NameGenerator generator;
};

// The index sits in the low bits of the packed id: 37 shows as 0x025 and 5 as 0x005. Party type
// and kind fill the bits above.
TEST(NameIds, pack_party_type_kind_and_index)
{
    struct Case {
        uint32_t party, kind, index, id;
    };
    const Case cases[] = {{2, 1, 37, 0x4025}, {2, 2, 37, 0x5025}, {3, 0, 5, 0x6005}};
    for (const Case& c : cases)
        EXPECT_EQ(GameSession::NameGenerator::generateName(c.party, c.kind, c.index), c.id);
}

// Three ranges are registered, and the one with id 0 is skipped. That leaves one syllable from
// 100–104 (k plus a vowel) followed by 200 ("ra"), giving four characters. Index 4095 is the
// largest tried.
TEST_F(Names, ranges_with_an_id_zero_are_skipped_and_each_range_gives_one_syllable)
{
    generator.registerSyllables(2, 1, Range{100, 104});
    generator.registerSyllables(2, 1, Range{0, 0});
    generator.registerSyllables(2, 1, Range{200, 200});
    for (uint32_t seed : {0u, 1u, 37u, 4095u}) {
        const std::string name = generator.getName(GameSession::NameGenerator::generateName(2, 1, seed));
        ASSERT_EQ(name.size(), 4u) << name;
        EXPECT_EQ(name[0], 'k');
        EXPECT_EQ(name.substr(2), "ra");
        // Reseeding with the index and drawing once reproduces the choice within the five-entry
        // range, via rand() % 5.
        crtSrand(seed);
        const char first[] = {'a', 'e', 'i', 'o', 'u'};
        EXPECT_EQ(name[1], first[crtRand() % 5]) << "drawn from the generator seeded with the index";
    }
    EXPECT_EQ(generator.getName(GameSession::NameGenerator::generateName(2, 2, 1)), "") << "kind 2 has no ranges";
}

// A reversed range logs a line and registers nothing, so the generator stays empty and the name is
// empty.
TEST_F(Names, a_range_ending_before_it_starts_is_ignored_with_a_log_line)
{
    testing::internal::CaptureStderr();
    generator.registerSyllables(1, 1, Range{104, 100});
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ends before it starts"), std::string::npos);
    EXPECT_TRUE(generator.empty());
    EXPECT_EQ(generator.getName(GameSession::NameGenerator::generateName(1, 1, 3)), "");
}

// Two parties each register the 300–301 range three times, six calls in all. Yet a name has three
// one-letter syllables, because both parties feed one list for type 3, kind 2. The second call
// returns the same name even after the random generator was reseeded and advanced. Only clear
// drops it.
TEST_F(Names, two_parties_of_one_type_share_a_list_and_a_name_does_not_change)
{
    for (int party = 0; party < 2; ++party)
        for (uint16_t first : {300, 300, 300})
            generator.registerSyllables(3, 2, Range{first, uint16_t(first + 1)});
    const uint32_t id = GameSession::NameGenerator::generateName(3, 2, 77);
    const std::string name = generator.getName(id);
    EXPECT_EQ(name.size(), 6u) << name;
    EXPECT_EQ(name.find_first_not_of("xy"), std::string::npos) << name;
    crtSrand(5);
    crtRand();
    EXPECT_EQ(generator.getName(id), name);
    generator.clear();
    EXPECT_EQ(generator.getName(id), "");
}

} // namespace
