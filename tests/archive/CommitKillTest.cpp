#include "ArchiveTestSupport.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

using namespace archivetest;

namespace {

// Temporary files a commit leaves beside the archive ("name.XXXXXX").
std::vector<fs::path> temporariesBeside(const fs::path& archive)
{
    std::vector<fs::path> found;
    const std::string prefix = archive.filename().string() + ".";
    // Error codes, not exceptions: files come and go while the commit runs.
    std::error_code error;
    for (fs::directory_iterator it(archive.parent_path(), error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(it->path());
    }
    return found;
}

class CommitKill : public ArchiveTest {};

} // namespace

TEST_F(CommitKill, process_killed_during_commit_leaves_the_previous_archive_intact)
{
    const fs::path path = file("mission.zk3");
    const Bytes header = randomBytes(112, 11);
    const Bytes terrain = randomBytes(200000, 12);
    makeArchive(path, {{kHead, "sav0", header}, {kText, "terr", terrain}}, identifierOf(7));
    const Bytes before = readFile(path);

    // The forked child (it shares this test's folder) replaces an entry and
    // adds large ones, then is killed as soon as the commit's temporary file
    // has begun to fill.
    EXPECT_EXIT(
        {
            Archive* archive = nullptr;
            if (!system_->openArchiveForUpdate(path.c_str(), &archive))
                std::exit(3);
            archive->setIdentifier(identifierOf(8).data());
            writeEntry(archive, kHead, "sav0", randomBytes(112, 13));
            for (int i = 0; i < 6; ++i)
                writeEntry(archive, kShot, ("big" + std::to_string(i)).c_str(), randomBytes(6 << 20, 20 + i));
            std::thread killer([&] {
                for (;;) {
                    for (const auto& temporary : temporariesBeside(path)) {
                        std::error_code error;
                        if (fs::file_size(temporary, error) > 0 && !error)
                            std::raise(SIGKILL);
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            });
            killer.detach();
            archive->commit();
            std::exit(4);
        },
        ::testing::KilledBySignal(SIGKILL), "");

    EXPECT_FALSE(temporariesBeside(path).empty()) << "the kill must have landed inside the commit";
    EXPECT_EQ(readFile(path), before);
    Archive* archive = openRead(path);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(readEntry(archive, kHead, "sav0"), header);
    EXPECT_EQ(readEntry(archive, kText, "terr"), terrain);
    Identifier id{};
    ASSERT_TRUE(archive->getIdentifier(id.data()));
    EXPECT_EQ(id, identifierOf(7));
    archive->release();

    // The leftover temporary does not stand in the way of the next commit.
    Archive* update = openUpdate(path);
    ASSERT_NE(update, nullptr);
    ASSERT_TRUE(writeEntry(update, kHead, "sav1", bytesOf("next")));
    EXPECT_TRUE(update->commit());
    update->release();
    Archive* reader = openRead(path);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(readEntry(reader, kHead, "sav1"), bytesOf("next"));
    reader->release();
}
