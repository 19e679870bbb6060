#include "EditorProcess.h"

#include "platform/NamedLock.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t positionOf(const std::string& text, const std::string& part) { return text.find(part); }

} // namespace

TEST(EditorRun, second_instance_exits_at_once_and_makes_nothing)
{
    EditorRun editor;
    editor.writeRegistry("logfile=text:" + editor.path("debug.log") + "\n", editor.mainDataPaths().c_str());
    std::string before = EditorRun::read(editor.registry());
    platform::NamedLock first("ZK3Mutex", editor.runtimeFolder());
    ASSERT_TRUE(first.acquire(0));

    EXPECT_EQ(editor.run(), 0);
    EXPECT_EQ(EditorRun::read(editor.registry()), before);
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
        EditorRun::write(editor.registry(), "[Software\\Trovik\\ZK3Editor]\npath.missions=text:" + editor.path("missions") +
                                                "\npath.maps=text:" + editor.path(c.mapsFolder) +
                                                "\npath.install=text:" + editor.path("install") + "\n" +
                                                (c.withPaths ? "[Software\\Trovik\\ZK3Editor\\Paths]\n" + editor.mainDataPaths()
                                                             : std::string()));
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
    editor.writeRegistry("", ("a=text:" + editor.path("other.ca") + "\nb=text:" + editor.path("zk3.ca.folder") + "\n").c_str());

    EXPECT_EQ(editor.run(), 0);
    std::string output = editor.errorOutput();
    EXPECT_TRUE(contains(output, "Could not open game data!")) << output;
    EXPECT_TRUE(contains(output, "as cool archive")) << output;
    EXPECT_TRUE(contains(output, "as folder archive")) << output;
    EXPECT_FALSE(contains(output, "Creating device"));
    EXPECT_FALSE(contains(output, "$CMD:"));
}

TEST(EditorRun, german_setting_gives_the_german_fatal_text)
{
    EditorRun editor;
    editor.writeRegistry("lang=text:de\n", "");
    EXPECT_EQ(editor.run(), 0);
    std::string output = editor.errorOutput();
    EXPECT_TRUE(contains(output, "Die Spieldaten konnten nicht geoeffnet werden!")) << output;
    EXPECT_FALSE(contains(output, "Could not open game data!")) << output;
}

TEST(EditorRun, windows_style_paths_in_the_registry_are_accepted)
{
    EditorRun editor;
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
    for (const char* line : {"lang=text:\n", "video.width=dword:00000400\n", "video.height=dword:00000300\n",
                             "video.bpp=dword:00000010\n", "video.refresh=dword:00000000\n",
                             "video.device=hex:00000000000000000000000000000000\n", "video.flags=dword:00000007\n",
                             "path.invalidlog=text:\n"})
        EXPECT_TRUE(contains(stored, line)) << line << stored;
    EXPECT_TRUE(contains(stored, "path.crashlog=text:" + editor.path("state") + "/Trovik/crash.log\n")) << stored;
    EXPECT_TRUE(contains(stored, "[Software\\Trovik\\ZK3Addon]")) << stored;
    EXPECT_FALSE(contains(stored, "logfile")) << stored;
}

TEST(EditorRun, stored_values_are_kept_as_they_are)
{
    EditorRun editor;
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
        "Adding " + EditorRun::dataArchive() + " as cool archive.\n",
        "$CMD: disable Occupation\n$CMD: enable MapLayer\n$CMD: enable ObjectLayer\n$CMD: enable AutoValidate\n"
        "$CMD: disable ShowActive\n",
        "Creating device ",
        "$CMD: disable Occupation\n",
    };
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
    EXPECT_TRUE(contains(output, "Total: 0 blocks with 0 bytes; 0 blocks are unowned.")) << output;
    EXPECT_FALSE(contains(output, "Unfreed")) << output;
    // The commands were registered before the device, and the start lines ran after it.
    EXPECT_LT(positionOf(output, "$CMD: disable ShowActive"), positionOf(output, "Creating device"));
}

TEST(EditorRun, window_opens_at_the_configured_size_under_a_display)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "needs a display (the test script runs the tests under Xvfb)";
    EditorRun editor;
    editor.writeRegistry("video.width=dword:00000320\nvideo.height=dword:00000258\nvideo.refresh=dword:ffffffff\n",
                         editor.mainDataPaths().c_str());
    ASSERT_EQ(editor.run("ZK3_HEADLESS=0 "), 0) << editor.errorOutput();
    std::string output = editor.errorOutput();
    EXPECT_TRUE(contains(output, "Software device: 800 x 600 in a window.")) << output;
    EXPECT_TRUE(contains(output, "Total: 0 blocks with 0 bytes")) << output;
}
