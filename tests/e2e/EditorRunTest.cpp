/*
 * Runs the real editor program through EditorRun and checks what it leaves behind: its exit code,
 * its standard error, its debug log or the registry store it rewrites. Each test or table case
 * builds its own EditorRun, so it gets a fresh folder with its own registry file, lock folder and
 * state folder, all removed afterwards. Most cases write a registry with writeRegistry, run the
 * editor headless to its end, and search the output text with contains. Some first set up a fault:
 * a held instance lock, a missing folder, a named pipe, or a folder where a file belongs. The last
 * test starts the editor without waiting and then signals it.
 */
#include "EditorProcess.h"
#include "OwnDisplay.h"

#include "platform/NamedLock.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <vector>

#include <sys/wait.h>

namespace {

// True when part occurs anywhere in text; an empty part always counts as found.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Gives npos when part is absent, and npos is the largest size_t, so in an EXPECT_LT a missing
// later line compares as greatest.
size_t positionOf(const std::string& text, const std::string& part) { return text.find(part); }

} // namespace

// The lock is taken under the same name and in the same runtime folder that the command hands the
// editor as XDG_RUNTIME_DIR, so the editor sees an instance already running.
TEST(EditorRun, second_instance_exits_at_once_and_makes_nothing)
{
    EditorRun editor;
    editor.writeRegistry("logfile=text:" + editor.path("debug.log") + "\n", editor.mainDataPaths().c_str());
    std::string before = EditorRun::read(editor.registry());
    // first lives until the test ends, so the lock is held for the whole editor run.
    platform::NamedLock first("ZK3Mutex", editor.runtimeFolder());
    ASSERT_TRUE(first.acquire(0));

    EXPECT_EQ(editor.run(), 0);
    // A byte-for-byte match: unlike a normal run (see the write-back test below), the second
    // instance writes no missing defaults into the store.
    EXPECT_EQ(EditorRun::read(editor.registry()), before);
    // The registry names a log file, so its absence shows the editor stopped before opening its
    // log.
    EXPECT_FALSE(std::filesystem::exists(editor.path("debug.log")));
    EXPECT_FALSE(contains(editor.errorOutput(), "Creating device"));
}

TEST(EditorRun, missing_folder_or_paths_subkey_is_a_configuration_error)
{
    struct Case {
        const char* what;
        const char* mapsFolder;
        bool withPaths;
        const char* expected;
    };
    const Case cases[] = {
        {"missing maps folder", "nowhere", true, "(path.maps : \""},
        {"no Paths subkey", "maps", false, "(Paths)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorRun editor;
        // Written by hand rather than with writeRegistry so that the maps path can name "nowhere",
        // which the EditorRun constructor never creates, and so that the Paths subkey can be left
        // out entirely.
        EditorRun::write(editor.registry(), "[Software\\Trovik\\ZK3Editor]\npath.missions=text:" + editor.path("missions") +
                                                "\npath.maps=text:" + editor.path(c.mapsFolder) +
                                                "\npath.install=text:" + editor.path("install") + "\n" +
                                                (c.withPaths ? "[Software\\Trovik\\ZK3Editor\\Paths]\n" + editor.mainDataPaths()
                                                             : std::string()));
        // Exit code 1 is the configuration failure; run gives -1 only when the editor did not exit
        // normally.
        EXPECT_EQ(editor.run(), 1);
        std::string output = editor.errorOutput();
        EXPECT_TRUE(contains(output, "Could not read the configuration")) << output;
        EXPECT_TRUE(contains(output, c.expected)) << output;
        EXPECT_FALSE(contains(output, "Creating device"));
    }
}

TEST(EditorRun, no_archive_named_zk3_ca_means_no_game_data_before_any_window)
{
    EditorRun editor;
    // The same archive under another name, and a folder whose path holds "zk3.ca".
    std::filesystem::copy_file(EditorRun::dataArchive(), editor.path("other.ca"));
    std::filesystem::create_directories(editor.path("zk3.ca.folder"));
    // Two Paths entries, a and b; neither names a file called zk3.ca, although the folder's name
    // contains it.
    editor.writeRegistry("", ("a=text:" + editor.path("other.ca") + "\nb=text:" + editor.path("zk3.ca.folder") + "\n").c_str());

    EXPECT_EQ(editor.run(), 1);
    std::string output = editor.errorOutput();
    EXPECT_TRUE(contains(output, "Could not open game data!")) << output;
    // Both entries are still mounted, the file as a cool archive and the folder as a folder
    // archive, and yet the data counts as missing.
    EXPECT_TRUE(contains(output, "as cool archive")) << output;
    EXPECT_TRUE(contains(output, "as folder archive")) << output;
    EXPECT_FALSE(contains(output, "Creating device"));
    // No command lines appear, so the commands were never registered before the failure.
    EXPECT_FALSE(contains(output, "$CMD:"));
}

TEST(EditorRun, german_setting_gives_the_german_fatal_text)
{
    EditorRun editor;
    // An empty Paths subkey means no data archive is mounted, so startup fails and, with lang set
    // to de, the message is given in German.
    editor.writeRegistry("lang=text:de\n", "");
    EXPECT_EQ(editor.run(), 1);
    std::string output = editor.errorOutput();
    EXPECT_TRUE(contains(output, "Konnte Spieldaten nicht laden!")) << output;
    EXPECT_FALSE(contains(output, "Could not open game data!")) << output;
}

TEST(EditorRun, windows_style_paths_in_the_registry_are_accepted)
{
    EditorRun editor;
    // Turns "/tmp/x" into "C:\tmp\x".
    auto windowsStyle = [](std::string path) {
        for (char& c : path)
            if (c == '/')
                c = '\\';
        return "C:" + path;
    };
    {
        platform::RegistryStore store(editor.registry());
        platform::RegistryKey key;
        ASSERT_TRUE(platform::RegistryKey::create(key, "Software\\Trovik\\ZK3Editor", "DATA", store));
        for (const char* folder : {"missions", "maps", "install"}) {
            std::string value = windowsStyle(editor.path(folder));
            // The size includes the terminating NUL of the text.
            key.setValue(std::string("path.") + folder, platform::RegistryType::Text, value.c_str(), uint32_t(value.size() + 1));
        }
        platform::RegistryKey paths;
        ASSERT_TRUE(platform::RegistryKey::create(paths, "Software\\Trovik\\ZK3Editor\\Paths", "", store));
        std::string archive = windowsStyle(EditorRun::dataArchive());
        paths.setValue("data", platform::RegistryType::Text, archive.c_str(), uint32_t(archive.size() + 1));
    }
    ASSERT_EQ(editor.run(), 0) << editor.errorOutput();
    std::string output = editor.errorOutput();
    EXPECT_TRUE(contains(output, " as cool archive.")) << output;
    EXPECT_TRUE(contains(output, "Creating device")) << output;
    EXPECT_FALSE(contains(output, "Could not")) << output;
}

TEST(EditorRun, missing_values_are_written_back_and_logfile_is_not)
{
    EditorRun editor;
    editor.writeRegistry("", editor.mainDataPaths().c_str());
    ASSERT_EQ(editor.run(), 0) << editor.errorOutput();

    std::string stored = EditorRun::read(editor.registry());
    // In hex: width 0x400 = 1024, height 0x300 = 768, and bpp 0x10 = 16.
    for (const char* line : {"lang=text:\n", "video.width=dword:00000400\n", "video.height=dword:00000300\n",
                             "video.bpp=dword:00000010\n", "video.refresh=dword:00000000\n",
                             "video.device=hex:00000000000000000000000000000000\n", "video.flags=dword:00000007\n",
                             "path.invalidlog=text:\n"})
        EXPECT_TRUE(contains(stored, line)) << line << stored;
    // The crash log lands under XDG_STATE_HOME, which the command sets to the run's state folder.
    EXPECT_TRUE(contains(stored, "path.crashlog=text:" + editor.path("state") + "/Trovik/crash.log\n")) << stored;
    EXPECT_TRUE(contains(stored, "[Software\\Trovik\\ZK3Addon]")) << stored;
    // The test sets no logfile, and the editor does not invent a default for one.
    EXPECT_FALSE(contains(stored, "logfile")) << stored;
}

TEST(EditorRun, stored_values_are_kept_as_they_are)
{
    EditorRun editor;
    // 0x320 = 800; ffffffff would not be a default, so finding it unchanged shows the stored value
    // was kept.
    editor.writeRegistry("video.width=dword:00000320\nvideo.refresh=dword:ffffffff\n", editor.mainDataPaths().c_str());
    ASSERT_EQ(editor.run(), 0) << editor.errorOutput();
    std::string stored = EditorRun::read(editor.registry());
    EXPECT_TRUE(contains(stored, "video.width=dword:00000320\n")) << stored;
    EXPECT_TRUE(contains(stored, "video.refresh=dword:ffffffff\n")) << stored;
}

TEST(EditorRun, debug_log_holds_the_start_up_lines_in_order)
{
    EditorRun editor;
    editor.writeRegistry("logfile=text:" + editor.path("debug.log") + "\n", editor.mainDataPaths().c_str());
    ASSERT_EQ(editor.run(), 0) << editor.errorOutput();

    std::string log = EditorRun::read(editor.path("debug.log"));
    const std::string ordered[] = {
        "Debugging session from ",
        // Headless the one display is the memory device.
        "Enumerating DirectDraw devices:\n\tdevice 0 = display0\n",
        "Enumerating Direct3D devices:\n\tdevice 0 = display0\n",
        "Adding " + EditorRun::dataArchive() + " as cool archive.\n",
        "$CMD: disable Occupation\n$CMD: enable MapLayer\n$CMD: enable ObjectLayer\n$CMD: enable AutoValidate\n"
        "$CMD: disable ShowActive\n",
        "Creating device ",
        "$CMD: disable Occupation\n",
    };
    // at moves past each match, so every line must come after the previous one. The final "$CMD:
    // disable Occupation" therefore has to be a second occurrence that appears after "Creating
    // device".
    size_t at = 0;
    for (const std::string& line : ordered) {
        size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << line << "\n" << log;
        at = found + line.size();
    }
}

TEST(EditorRun, normal_run_shuts_down_with_an_empty_leak_report)
{
    EditorRun editor;
    editor.writeRegistry("", editor.mainDataPaths().c_str());
    ASSERT_EQ(editor.run(), 0) << editor.errorOutput();
    std::string output = editor.errorOutput();
    // The leak report the editor prints at shutdown must be empty.
    EXPECT_TRUE(contains(output, "Total: 0 blocks with 0 bytes; 0 blocks are unowned.")) << output;
    EXPECT_FALSE(contains(output, "Unfreed")) << output;
    // The commands were registered before the device, and the start lines ran after it.
    EXPECT_LT(positionOf(output, "$CMD: disable ShowActive"), positionOf(output, "Creating device"));
}

TEST(EditorRun, window_opens_at_the_configured_size_under_a_display)
{
    const char* display = std::getenv("DISPLAY");
    ZK3_SKIP_UNLESS_CI(!display || !*display, "needs a display (the test script runs the tests under Xvfb)");
    EditorRun editor;
    // 0x320 x 0x258 is 800 x 600; a refresh of ffffffff is kept as written, as the test above
    // shows.
    editor.writeRegistry("video.width=dword:00000320\nvideo.height=dword:00000258\nvideo.refresh=dword:ffffffff\n",
                         editor.mainDataPaths().c_str());
    // ZK3_HEADLESS=0 makes the editor open a real window on the display.
    ASSERT_EQ(editor.run("ZK3_HEADLESS=0 "), 0) << editor.errorOutput();
    std::string output = editor.errorOutput();
    EXPECT_TRUE(contains(output, " initialized.")) << output;
    EXPECT_TRUE(contains(output, "Creating hardware mode window.")) << output;
    EXPECT_TRUE(contains(output, "Total: 0 blocks with 0 bytes")) << output;
}

TEST(EditorRun, a_named_pipe_named_like_a_resource_is_refused_not_waited_on)
{
    EditorRun editor;
    // The window title's string table, in a folder searched before the main data.
    std::filesystem::create_directories(editor.path("extra"));
    // A reader that opened the pipe would block, since nothing ever writes to it. The timeout in
    // run bounds that wait, so a blocked editor fails the exit code check instead of hanging the
    // test.
    ASSERT_EQ(std::system(("mkfifo '" + editor.path("extra/00000a0e") + "'").c_str()), 0);
    editor.writeRegistry("", (editor.mainDataPaths() + "zz=text:" + editor.path("extra") + "\n").c_str());
    ASSERT_EQ(editor.run("ZK3_HEADLESS=1 "), 0) << editor.errorOutput();
    std::string output = editor.errorOutput();
    EXPECT_TRUE(contains(output, "Adding " + editor.path("extra") + " as folder archive.")) << output;
    EXPECT_TRUE(contains(output, "Creating device")) << output;
}

TEST(EditorRun, without_a_runtime_folder_the_instance_lock_lives_in_the_users_state_folder)
{
    EditorRun editor;
    editor.writeRegistry("", editor.mainDataPaths().c_str());
    // An empty XDG_RUNTIME_DIR takes away the runtime folder, while XDG_STATE_HOME still points at
    // the run's state folder, which is where the lock file must appear.
    ASSERT_EQ(editor.run("ZK3_HEADLESS=1 XDG_RUNTIME_DIR= HOME='" + editor.path("work") + "' "), 0) << editor.errorOutput();
    EXPECT_TRUE(std::filesystem::is_regular_file(editor.path("state/Trovik/ZK3Mutex.lock")));
    EXPECT_TRUE(contains(editor.errorOutput(), "Creating device")) << editor.errorOutput();
}

TEST(EditorRun, a_lock_that_cannot_be_made_is_reported_not_taken_for_a_running_instance)
{
    EditorRun editor;
    editor.writeRegistry("", editor.mainDataPaths().c_str());
    // Something that is no lock file under the lock's name.
    std::filesystem::create_directories(editor.path("run/ZK3Mutex.lock"));
    EXPECT_EQ(editor.run(), 1);
    std::string output = editor.errorOutput();
    EXPECT_TRUE(contains(output, "single-instance lock cannot be made")) << output;
    // The message must name the path it failed on.
    EXPECT_TRUE(contains(output, editor.path("run/ZK3Mutex.lock"))) << output;
    EXPECT_FALSE(contains(output, "Creating device")) << output;
}

TEST(EditorRun, windows_style_log_file_path_is_converted_and_a_folder_is_refused)
{
    EditorRun editor;
    // For example, "/tmp/x/logs/debug.log" becomes "C:\tmp\x\logs\debug.log".
    std::string windowsStyle = "C:" + editor.path("logs/debug.log");
    for (char& c : windowsStyle)
        if (c == '/')
            c = '\\';
    std::filesystem::create_directories(editor.path("logs"));
    editor.writeRegistry("logfile=text:" + windowsStyle + "\n", editor.mainDataPaths().c_str());
    ASSERT_EQ(editor.run(), 0) << editor.errorOutput();
    EXPECT_TRUE(contains(EditorRun::read(editor.path("logs/debug.log")), "Creating device"));
    // work is the editor's current folder, so a log opened under the raw text as a relative name
    // would appear there.
    EXPECT_TRUE(std::filesystem::is_empty(editor.path("work"))) << "nothing named after the unconverted path";

    EditorRun folderLog;
    std::filesystem::create_directories(folderLog.path("logdir"));
    folderLog.writeRegistry("logfile=text:" + folderLog.path("logdir") + "\n", folderLog.mainDataPaths().c_str());
    ASSERT_EQ(folderLog.run(), 0) << folderLog.errorOutput();
    EXPECT_TRUE(std::filesystem::is_directory(folderLog.path("logdir")));
    // A folder named logdir.1 would mean the folder itself had been renamed as an old log.
    EXPECT_FALSE(std::filesystem::exists(folderLog.path("logdir.1"))) << "the folder is not rotated away";
    EXPECT_TRUE(contains(folderLog.errorOutput(), "names the folder")) << folderLog.errorOutput();
}

TEST(EditorRun, with_standard_error_closed_the_debug_log_gets_each_line_once)
{
    EditorRun editor;
    editor.writeRegistry("logfile=text:" + editor.path("debug.log") + "\n", editor.mainDataPaths().c_str());
    // "2>&-" closes standard error instead of capturing it, so only the debug log is checked.
    ASSERT_EQ(editor.run("ZK3_HEADLESS=1 ", "2>&-"), 0);
    std::string log = EditorRun::read(editor.path("debug.log"));
    // Each search restarts one character after the last hit, so overlapping occurrences are
    // counted as well.
    auto count = [&](const std::string& line) {
        size_t n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("Debugging session from "), 1u) << log;
    EXPECT_EQ(count("Creating device "), 1u) << log;
}

TEST(EditorRun, log_and_mount_settings_stored_as_numbers_are_ignored)
{
    EditorRun editor;
    // 0x2f is the byte for '/', so a number read as text would mount "/" (as checked below) or
    // name a log.
    editor.writeRegistry("logfile=dword:00000001\n", (editor.mainDataPaths() + "slash=dword:0000002f\n").c_str());
    ASSERT_EQ(editor.run(), 0) << editor.errorOutput();
    std::string output = editor.errorOutput();
    EXPECT_TRUE(contains(output, "The value logfile is not text")) << output;
    EXPECT_TRUE(contains(output, "The value Paths\\slash is not text")) << output;
    EXPECT_FALSE(contains(output, "Adding / as folder archive.")) << output;
    EXPECT_TRUE(contains(output, "Creating device")) << output;
    // An empty work folder shows no log file was created from the number's bytes.
    EXPECT_TRUE(std::filesystem::is_empty(editor.path("work"))) << "no log named by a number's bytes";
}

TEST(EditorRun, headless_takes_the_accelerated_driver_and_without_opengl_the_software_one)
{
    struct Case {
        const char* environment;
        const char* expected;
    } cases[] = {{"ZK3_HEADLESS=1 ", "Creating hardware mode window."},
                 {"ZK3_HEADLESS=1 ZK3_REFUSE_GL=1 ", "Software device: 800 x 600 in a window."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        EditorRun editor;
        editor.writeRegistry("video.width=dword:00000320\nvideo.height=dword:00000258\nvideo.refresh=dword:ffffffff\n",
                             editor.mainDataPaths().c_str());
        ASSERT_EQ(editor.run(c.environment), 0) << editor.errorOutput();
        std::string output = editor.errorOutput();
        EXPECT_TRUE(contains(output, c.expected)) << output;
        EXPECT_TRUE(contains(output, "Total: 0 blocks with 0 bytes")) << output;
    }
}

TEST(EditorRun, without_a_window_the_editor_starts_only_when_asked_to_run_headless)
{
    // No server answers on display 97531. The editor ends by itself either way
    // (its console line quits), so the exit code and output tell the cases apart.
    struct Case {
        const char* environment;
        int exitCode;
        const char* expected;
    } cases[] = {
        {"ZK3_HEADLESS= WAYLAND_DISPLAY= DISPLAY=:97531 SDL_VIDEODRIVER= ", 1,
         "No window could be opened on the display \":97531\" ("},
        {"ZK3_HEADLESS=0 WAYLAND_DISPLAY= DISPLAY=:97531 SDL_VIDEODRIVER=x11 ", 1,
         "No window could be opened on the display \":97531\" ("},
        {"ZK3_HEADLESS= WAYLAND_DISPLAY= DISPLAY= SDL_VIDEODRIVER= ", 1,
         "No window could be opened: neither DISPLAY nor WAYLAND_DISPLAY names a display."},
        {"ZK3_HEADLESS=1 WAYLAND_DISPLAY= DISPLAY=:97531 ", 0, "Creating device"},
        {"ZK3_HEADLESS=1 WAYLAND_DISPLAY= DISPLAY= ", 0, "Creating device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        EditorRun editor;
        editor.writeRegistry("", editor.mainDataPaths().c_str());
        EXPECT_EQ(editor.run(c.environment), c.exitCode) << editor.errorOutput();
        const std::string output = editor.errorOutput();
        EXPECT_TRUE(contains(output, c.expected)) << output;
        if (c.exitCode != 0) {
            // Empty brackets would mean SDL's reason came through as an empty string.
            EXPECT_FALSE(contains(output, "()")) << "SDL's reason is named\n" << output;
            EXPECT_TRUE(contains(output, "ZK3_HEADLESS=1 runs the editor without a window.")) << output;
            EXPECT_FALSE(contains(output, "Creating device")) << "nothing is loaded\n" << output;
        }
    }
}

TEST(EditorRun, a_display_size_no_mode_has_is_refused_and_only_a_start_with_a_device_succeeds)
{
    struct Case {
        const char* what;
        const char* setting;
        int exitCode;
        std::vector<const char*> expected;
    } cases[] = {
        // The software device names the size it was made at.
        {"width 99999", "video.width=dword:0001869f\n", 0,
         {"The value video.width, 99999, is no display size", "Software device: 1024 x 768 in a window."}},
        // Neither driver takes 32 bits per pixel without OpenGL.
        {"no device", "video.bpp=dword:00000020\n", 1, {"Could not find suitable video device!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorRun editor;
        editor.writeRegistry(std::string(c.setting) + "video.refresh=dword:ffffffff\n", editor.mainDataPaths().c_str());
        // Both cases refuse OpenGL, so only the software device remains available.
        EXPECT_EQ(editor.run("ZK3_HEADLESS=1 ZK3_REFUSE_GL=1 "), c.exitCode) << editor.errorOutput();
        for (const char* line : c.expected)
            EXPECT_TRUE(contains(editor.errorOutput(), line)) << line << "\n" << editor.errorOutput();
        // Even a value that was refused stays in the store exactly as written.
        EXPECT_TRUE(contains(EditorRun::read(editor.registry()), c.setting)) << "the stored value is left as it is";
    }
}

namespace {

// Each line is found after the end of the one before it.
void expectInOrder(const std::string& output, std::initializer_list<const char*> lines)
{
    // ASSERT_NE returns from this helper only; the calling test continues with its remaining
    // checks.
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << line << "\n" << output;
        at = found + std::string(line).size();
    }
}

} // namespace

TEST(EditorRun, start_lines_bring_up_the_editor_and_console_lines_end_it)
{
    EditorRun editor;
    editor.writeRegistry("", editor.mainDataPaths().c_str());
    ASSERT_EQ(editor.run("ZK3_HEADLESS=1 ZK3_CONSOLE_LINES='quit()' "), 0) << editor.errorOutput();
    const std::string output = editor.errorOutput();
    // The console line runs only after the editor has started and the map has loaded, and shutdown
    // still ends with an empty leak report.
    expectInOrder(output, {"1000 .console: start editor issued.\n", "Sending load map to game.\n",
                           "Received load map.\n", "$CMD: enable ShowActive\n", "$CMD: disable Occupation\n",
                           "console input: quit()\n", "Total: 0 blocks with 0 bytes; 0 blocks are unowned."});
    EXPECT_FALSE(contains(output, "Unfreed")) << output;
}

TEST(EditorRun, every_console_line_runs_in_order_and_malformed_ones_change_nothing)
{
    EditorRun editor;
    editor.writeRegistry("", editor.mainDataPaths().c_str());
    // Inside the shell's single quotes the C++ newlines survive, so the editor gets four separate
    // console lines.
    ASSERT_EQ(editor.run("ZK3_HEADLESS=1 ZK3_CONSOLE_LINES='print(less(2,1\n)))(\nprint(is-savegame-valid())\nquit()' "), 0)
        << editor.errorOutput();
    // A missing bracket is closed by the line's end; stray ones are ignored.
    expectInOrder(editor.errorOutput(),
                  {"console input: print(less(2,1\n", "[Console Print] 0 \n", "console input: )))(\n",
                   "console input: print(is-savegame-valid())\n", "[Map file] The document has no players.",
                   "[Map file] The document has errors", "[Console Print] 0 \n", "console input: quit()\n",
                   "Total: 0 blocks with 0 bytes; 0 blocks are unowned."});
}

namespace {

// The child's exit status once it ended (bounded wait), or -1; a child that
// did not end is killed.
int statusAfterEnd(pid_t pid)
{
    // Polls for 300 x 100 ms, about 30 s; unlike run, this bound is not scaled by the machine's
    // load.
    int status = 0;
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The blocking waitpid after SIGKILL reaps the child so that no zombie process is left behind.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

TEST(EditorRun, a_termination_signal_ends_the_headless_editor_in_order)
{
    // start spawns the child with these two signals set back to default handling, and the command
    // line ends with exec, so pid is the process that receives the signal.
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        EditorRun editor;
        editor.writeRegistry("", editor.mainDataPaths().c_str());
        // Without quit() in the console lines, the editor keeps running its main loop until it is
        // signalled.
        const pid_t pid = editor.start("ZK3_HEADLESS=1 ZK3_CONSOLE_LINES='current-player()' ");
        ASSERT_GT(pid, 0);
        // Running its main loop once the console line is done.
        bool running = false;
        // Waits up to 600 x 100 ms for the console line to appear in standard error.
        for (int i = 0; i < 600 && !running; ++i) {
            running = contains(editor.errorOutput(), "console input: current-player()");
            if (!running)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // The child is killed and reaped before FAIL, because FAIL returns from the test.
        if (!running) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            FAIL() << "the editor did not reach its main loop:\n" << editor.errorOutput();
        }
        ASSERT_EQ(kill(pid, signal), 0);
        const int status = statusAfterEnd(pid);
        const std::string output = editor.errorOutput();
        ASSERT_NE(status, -1) << "the editor did not end on the signal:\n" << output;
        // A normal exit rather than death by the signal shows that the editor handled the signal
        // and shut down in order.
        ASSERT_TRUE(WIFEXITED(status)) << output;
        EXPECT_EQ(WEXITSTATUS(status), 0) << output;
        EXPECT_TRUE(contains(output, "Ending on signal " + std::to_string(signal) + ".")) << output;
        EXPECT_TRUE(contains(output, "Total: 0 blocks with 0 bytes; 0 blocks are unowned.")) << output;
        EXPECT_FALSE(contains(output, "Unfreed")) << output;
    }
}

} // namespace
