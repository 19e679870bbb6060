// The file chooser's archive test on real files: what the archive library
// cannot open or walk is offered, archives of the other kind or holding a
// 'camp' or 'sess' entry are not.
#include "fixtures/KindArchiveFile.h"
#include "fixtures/TempFolder.h"
#include "game/dialogs/CmpFileDialog.h"
#include "game/state/EditInGameState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int MAP = DOCUMENT_INFINITE_MAP;
constexpr int MISSION = DOCUMENT_MISSION;
constexpr uint32_t SESS = makeArchiveTag('s', 'e', 's', 's');
constexpr uint32_t CAMP = makeArchiveTag('c', 'a', 'm', 'p');

TEST(InvalidFile, hides_the_other_kind_and_sessions_and_offers_what_it_cannot_read)
{
    TempFolder folder;
    const auto file = [&](const char* name) { return folder.file(name); };
    ASSERT_TRUE(writeArchiveFile(file("empty.ca"), MISSION, {}));
    ASSERT_TRUE(writeArchiveFile(file("map.ca"), MAP, {{HEAD_TAG, "sav0", headerBytes("M")}, {TERR_TAG, "sav0", {1, 2, 3}}}));
    ASSERT_TRUE(writeArchiveFile(file("mission.ca"), MISSION, {{HEAD_TAG, "sav0", headerBytes("Q")}}));
    ASSERT_TRUE(writeArchiveFile(file("sesslast.ca"), MAP, {{HEAD_TAG, "a", headerBytes("S")}, {SESS, "zz", {1}}}));
    ASSERT_TRUE(writeArchiveFile(file("camp.ca"), MAP, {{CAMP, "c", {1}}}));
    TempFolder::write(file("text.ca"), "just some text\n");
    const std::string whole = TempFolder::read(file("map.ca"));
    TempFolder::write(file("cut.ca"), whole.substr(0, whole.size() / 2));
    // A ZIP of someone else's: one empty end record, no identifier comment.
    TempFolder::write(file("foreign.ca"), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    ASSERT_TRUE(writeArchiveFile(file("locked.ca"), MISSION, {{HEAD_TAG, "sav0", headerBytes("L")}}));
    std::filesystem::permissions(file("locked.ca"), std::filesystem::perms::none);
    // Only without read rights does the locked file show the library's refusal (not so for root).
    const bool lockedReadable = access(file("locked.ca").c_str(), R_OK) == 0;

    struct Case {
        const char* name;
        bool hiddenForMap;
        bool hiddenForMission;
    };
    const Case cases[] = {
        {"empty.ca", false, false},     {"map.ca", false, true},   {"mission.ca", true, false},
        {"sesslast.ca", true, true},    {"camp.ca", true, true},   {"text.ca", false, false},
        {"cut.ca", false, false},       {"foreign.ca", false, false},
        {"locked.ca", lockedReadable, false},
        {"missing.ca", false, false},
    };
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(CmpFileDialog::isInvalidFile(file(c.name), MAP), c.hiddenForMap) << "round " << round;
            EXPECT_EQ(CmpFileDialog::isInvalidFile(file(c.name), MISSION), c.hiddenForMission) << "round " << round;
        }
    }
    testing::internal::GetCapturedStderr();
    std::filesystem::permissions(file("locked.ca"), std::filesystem::perms::owner_all);
}

} // namespace
