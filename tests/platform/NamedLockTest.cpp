/*
 * Exercises NamedLock, a lock named by a file inside a folder. acquire takes a wait in
 * milliseconds and returns whether the object now holds the lock, and release gives it up.
 * isOwned, filePath and failure report the lock's state. Each test builds its locks over a fresh
 * TempFolder, so no two runs share a lock file. The tests cover timing out, a hand-over during a
 * wait, freeing on process death, keeping the file inside its folder, refusing links, choosing the
 * default folder, and telling contention apart from a real failure.
 */
#include "platform/NamedLock.h"

#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform;
using platformtest::ScopedEnv;
using platformtest::TempFolder;

// Two objects with one name exclude each other even inside one process, so ownership belongs to
// the object that acquired the lock, not to the process.
TEST(NamedLock, a_second_holder_waits_its_time_and_fails_while_the_first_holds_it) {
    TempFolder folder;
    NamedLock first("ZK3Mutex", folder.path());
    NamedLock second("ZK3Mutex", folder.path());
    ASSERT_TRUE(first.acquire(0));
    EXPECT_TRUE(first.acquire(0)) << "the owner asking again keeps it";
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(second.acquire(100));
    // The failed wait must have lasted at least the full 100 ms, so acquire keeps trying until its
    // time is up rather than giving up at once.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    // A failed acquire leaves its object unowned.
    EXPECT_FALSE(second.isOwned());

    first.release();
    EXPECT_FALSE(first.isOwned());
    // The first object's release is what lets the second in, here with no wait at all.
    EXPECT_TRUE(second.acquire(0));
    // Another name is another lock.
    NamedLock other("OtherMutex", folder.path());
    EXPECT_TRUE(other.acquire(0));
}

// The owner lets go from another thread 50 ms into a 5 second wait, so acquire has to notice a
// release that happens during its wait, not only one that came before it.
TEST(NamedLock, a_waiter_gets_the_lock_when_the_owner_lets_go_within_the_wait) {
    TempFolder folder;
    NamedLock first("ZK3Mutex", folder.path());
    ASSERT_TRUE(first.acquire(0));
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        first.release();
    });
    NamedLock second("ZK3Mutex", folder.path());
    EXPECT_TRUE(second.acquire(5000));
    // The thread uses first by reference, so it is joined before first goes out of scope.
    releaser.join();
}

TEST(NamedLock, the_kernel_frees_the_lock_when_the_owning_process_dies) {
    TempFolder folder;
    int ready[2];
    // The pipe makes the parent wait until the child has tried the lock; without it the parent
    // could take the lock first and the test would prove nothing.
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        NamedLock mine("ZK3Mutex", folder.path());
        char ok = mine.acquire(0) ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        // The child never returns, since leaving would run the rest of the test program in a
        // second process; pause keeps it alive, holding the lock, until the parent kills it.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char got = 0;
    // The parent closed its own write end first, so if the child dies before writing, read returns
    // 0 instead of waiting forever, and the assertion fails.
    ASSERT_EQ(::read(ready[0], &got, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(got, '1');

    NamedLock mine("ZK3Mutex", folder.path());
    // This process never took the lock, yet it is held while the child lives, so the lock works
    // across processes.
    EXPECT_FALSE(mine.acquire(100)) << "the child holds the lock";
    ::kill(child, SIGKILL);
    int status = 0;
    // Reaping the child makes sure it is gone before the lock is retried with a 2 second wait.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(mine.acquire(2000));
}

TEST(NamedLock, a_name_cannot_place_the_lock_file_outside_its_folder) {
    TempFolder folder;
    // The names climb out of the folder, give an absolute path, are bare dot entries, are empty,
    // or mix separators and blanks. Every one must still give a working lock whose file sits
    // directly inside the folder.
    for (const char* name : {"../../escape", "/etc/passwd", "..", ".", "", "a/b\\c d"}) {
        SCOPED_TRACE(name);
        NamedLock lock(name, folder.path());
        std::filesystem::path file(lock.filePath());
        // The parent is exactly the folder, and the file name holds no slash and is not .., so
        // each name was turned into one plain file name.
        EXPECT_EQ(file.parent_path().string(), folder.path());
        EXPECT_EQ(file.filename().string().find('/'), std::string::npos);
        EXPECT_NE(file.filename().string(), "..");
        ASSERT_TRUE(lock.acquire(0));
        // acquire creates a missing lock file as a regular file.
        EXPECT_TRUE(std::filesystem::is_regular_file(file));
    }
}

TEST(NamedLock, a_planted_link_is_not_followed) {
    TempFolder folder;
    std::string target = folder.file("victim");
    NamedLock lock("ZK3Mutex", folder.path());
    // A symbolic link stands where the lock file would be, pointing at a file that does not exist
    // yet.
    ASSERT_EQ(::symlink(target.c_str(), lock.filePath().c_str()), 0);
    // acquire refuses the link and does not create its target, so the lock never opens a file
    // through a link.
    EXPECT_FALSE(lock.acquire(0));
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(NamedLock, the_lock_file_lives_in_the_runtime_folder_or_the_users_state_folder) {
    TempFolder runtime;
    TempFolder home;
    {
        // With XDG_RUNTIME_DIR set, the lock file sits directly in it, named after the lock with
        // .lock appended.
        ScopedEnv run("XDG_RUNTIME_DIR", runtime.path().c_str());
        NamedLock lock("ZK3Mutex");
        EXPECT_EQ(lock.filePath(), runtime.file("ZK3Mutex.lock"));
        EXPECT_TRUE(lock.acquire(0));
    }
    // Never the shared temporary folder, where another user could take the name.
    ScopedEnv run("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv homeVariable("HOME", home.path().c_str());
    {
        // With XDG_STATE_HOME unset, the lock falls back to HOME/.local/state plus a fixed
        // subfolder, which acquire creates when it is missing.
        ScopedEnv state("XDG_STATE_HOME", nullptr);
        NamedLock lock("ZK3Mutex");
        EXPECT_EQ(lock.filePath(), home.file(".local/state/Trovik/ZK3Mutex.lock"));
        EXPECT_TRUE(lock.acquire(0)) << lock.failure();
        struct stat st{};
        ASSERT_EQ(::stat(home.file(".local/state/Trovik").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 022, 0u) << "only the user writes the lock folder";
    }
    // A set XDG_STATE_HOME takes the place of HOME/.local/state, and the same subfolder is still
    // added below it.
    ScopedEnv state("XDG_STATE_HOME", home.file("state").c_str());
    NamedLock lock("ZK3Mutex");
    EXPECT_EQ(lock.filePath(), home.file("state/Trovik/ZK3Mutex.lock"));
    EXPECT_TRUE(lock.acquire(0));
}

TEST(NamedLock, a_lock_held_elsewhere_is_no_failure_but_one_that_cannot_be_made_is) {
    TempFolder folder;
    NamedLock first("ZK3Mutex", folder.path());
    NamedLock second("ZK3Mutex", folder.path());
    ASSERT_TRUE(first.acquire(0));
    EXPECT_FALSE(second.acquire(0));
    // Losing to another holder is ordinary contention, so failure stays empty; an empty failure
    // tells a busy lock apart from a broken one.
    EXPECT_EQ(second.failure(), "");

    // A folder standing at the lock file's path makes the file impossible to open. That is a real
    // failure, and its message names the path.
    std::filesystem::create_directories(folder.file("Blocked.lock"));
    NamedLock blocked("Blocked", folder.path());
    EXPECT_FALSE(blocked.acquire(0));
    EXPECT_NE(blocked.failure().find(blocked.filePath()), std::string::npos) << blocked.failure();
}
