/*
 * Tests FSRootSystem, which keeps the archives it is given and answers open by asking them from
 * the newest mount back, returning the first file found. A miss prints a single DataMissing line
 * to stderr per open. When the root is destroyed, it deletes its archives newest first.
 * NamedArchive logs each request and its own deletion, so the order can be checked.
 */
#include "FsTestSupport.h"

#include "functional/fs/FSArchive.h"
#include "functional/fs/FSFolderArchive.h"

#include <memory>

using namespace fstest;

namespace {

// An archive that serves fixed names and counts its lifetime.
class NamedArchive : public FSArchive {
public:
    NamedArchive(std::string served, std::string content, std::vector<std::string>* log)
        : served(std::move(served)), content(std::move(content)), log(log) {}
    // Logs its deletion so the test can see that the root deletes its archives.
    ~NamedArchive() override { log->push_back("deleted " + content); }
    FSFile* open(const char* name) override
    {
        log->push_back("asked " + content);
        // Only the exact served name opens, as an in-memory file holding the content.
        return name == served ? new MemoryFile(content) : nullptr;
    }

private:
    std::string served;
    std::string content;
    std::vector<std::string>* log;
};

} // namespace

TEST(FSRootSystem, later_mount_hides_earlier_and_misses_fall_through_to_older_archives)
{
    std::vector<std::string> log;
    {
        FSRootSystem root;
        root.mount(new NamedArchive("a.txt", "first", &log));
        root.mount(new NamedArchive("a.txt", "second", &log));
        root.mount(new NamedArchive("b.txt", "third", &log));

        std::unique_ptr<FSFile> a(root.open("a.txt"));
        ASSERT_TRUE(a);
        EXPECT_EQ(readAll(*a), "second");
        // third is asked first and misses; second answers, so first is never asked.
        EXPECT_EQ(log, (std::vector<std::string>{"asked third", "asked second"}));

        log.clear();
        std::unique_ptr<FSFile> b(root.open("b.txt"));
        ASSERT_TRUE(b);
        EXPECT_EQ(readAll(*b), "third");
        EXPECT_EQ(log, (std::vector<std::string>{"asked third"}));
        log.clear();
    }
    // Destruction deletes the archives newest first.
    EXPECT_EQ(log, (std::vector<std::string>{"deleted third", "deleted second", "deleted first"}));
}

TEST(FSRootSystem, a_miss_is_reported_once_with_code_5_and_the_full_name)
{
    struct Case {
        bool mounted;
        const char* name;
    };
    // No archives, two misses and an empty name each give null with one report, not one report per
    // archive.
    for (Case c : {Case{false, "text:gamedata.db"}, Case{true, "text:nothing.db"}, Case{true, ""}}) {
        std::vector<std::string> log;
        FSRootSystem root;
        if (c.mounted) {
            root.mount(new NamedArchive("x", "one", &log));
            root.mount(new NamedArchive("y", "two", &log));
        }
        testing::internal::CaptureStderr();
        FSFile* file = root.open(c.name);
        std::string output = testing::internal::GetCapturedStderr();
        EXPECT_EQ(file, nullptr) << c.name;
        std::string expected = std::string("DataMissing: 5 ") + c.name + "\n";
        EXPECT_NE(output.find(expected), std::string::npos) << output;
        EXPECT_EQ(output.find("DataMissing", output.find(expected) + 1), std::string::npos) << output;
    }
}

TEST(FSRootSystem, null_name_gives_null_without_asking_or_reporting)
{
    std::vector<std::string> log;
    FSRootSystem root;
    root.mount(new NamedArchive("x", "one", &log));
    testing::internal::CaptureStderr();
    // A null name is rejected before any archive is asked.
    EXPECT_EQ(root.open(nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("DataMissing"), std::string::npos);
    EXPECT_TRUE(log.empty());
}

TEST(FSRootSystem, mounting_one_archive_twice_keeps_it_once)
{
    std::vector<std::string> log;
    {
        FSRootSystem root;
        auto* archive = new NamedArchive("x", "one", &log);
        root.mount(archive);
        root.mount(archive);
        // A repeated pointer and a null are ignored, so the archive is asked once and deleted
        // once.
        root.mount(nullptr);
        delete root.open("x");
        EXPECT_EQ(log, (std::vector<std::string>{"asked one"}));
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"deleted one"}));
}

TEST(FSRootSystem, two_opens_of_one_name_give_independent_positions)
{
    TempFolder folder;
    folder.write("a.txt", "abcdef");
    FSRootSystem root;
    root.mount(new FSFolderArchive(folder.str().c_str()));
    // Tagged and bare names reach the same disk file through separate opens, each with its own
    // position.
    std::unique_ptr<FSFile> first(root.open("text:a.txt"));
    std::unique_ptr<FSFile> second(root.open("a.txt"));
    ASSERT_TRUE(first && second);
    char buffer[4] = {};
    EXPECT_EQ(first->read(buffer, 3), 3);
    EXPECT_EQ(second->read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    EXPECT_EQ(first->seek(0, 1), 3);
}
