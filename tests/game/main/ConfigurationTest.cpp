/*
 * Tests how the configuration is read from a registry-style store and checked. The readRegistry
 * helpers copy a stored value into a caller's buffer, or write the caller's default back when the
 * value is missing. readMountList turns the Paths key into a sorted list. The folder, display
 * device and display mode checks replace values they cannot use. RegistryFixture gives each test a
 * store file in a fresh temporary folder, with the editor key already created. The last test runs
 * the whole start-up reading in death-test children, because a folder error ends the process, and
 * matches each child's standard error.
 */
#include "game/main/Configuration.h"
#include "game/main/CrashLog.h"
#include "game/main/DisplayDevice.h"

#include "fixtures/TempFolder.h"
#include "functional/framework/Log.h"
#include "functional/fs/FSFile.h"
#include "functional/fs/FSRootSystem.h"
#include "platform/Video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

struct RegistryFixture : ::testing::Test {
    TempFolder folder;
    // Declared after folder, so the folder already exists when the store is built from a path
    // inside it.
    platform::RegistryStore store{folder.file("registry.ini")};
    platform::RegistryKey key;

    void SetUp() override { ASSERT_TRUE(platform::RegistryKey::create(key, "Software\\Trovik\\ZK3Editor", "DATA", store)); }

    // Reads a value back raw into a 4096-byte buffer and shrinks it to the size the store reports.
    // Any status other than Ok gives an empty vector, and type is written only on success.
    std::vector<uint8_t> stored(const char* name, platform::RegistryType* type = nullptr)
    {
        std::vector<uint8_t> data(4096);
        uint32_t size = uint32_t(data.size());
        platform::RegistryType t;
        if (key.queryValue(name, &t, data.data(), &size) != platform::RegistryStatus::Ok)
            return {};
        if (type)
            *type = t;
        data.resize(size);
        return data;
    }
};

} // namespace

using RegistryReaders = RegistryFixture;

TEST_F(RegistryReaders, missing_values_are_written_back_with_the_defaults)
{
    uint32_t width = 1024;
    readRegistryDword(width, key, "video.width");
    uint8_t device[16] = {1, 2, 3};
    readRegistryBinary(device, sizeof device, key, "video.device");
    char crashLog[260] = "/state/crash.log";
    readRegistryString(crashLog, sizeof crashLog, key, "path.crashlog");

    platform::RegistryType type;
    // 1024 is 0x400, stored as four little-endian bytes.
    EXPECT_EQ(stored("video.width", &type), (std::vector<uint8_t>{0x00, 0x04, 0, 0}));
    EXPECT_EQ(type, platform::RegistryType::Number32);
    // The binary default is written back at its full 16 bytes, trailing zeros included.
    std::vector<uint8_t> expectedDevice(16, 0);
    expectedDevice[0] = 1, expectedDevice[1] = 2, expectedDevice[2] = 3;
    EXPECT_EQ(stored("video.device", &type), expectedDevice);
    EXPECT_EQ(type, platform::RegistryType::Binary);
    std::vector<uint8_t> text = stored("path.crashlog", &type);
    // The 17-byte expectation includes the terminating NUL, so a text default is stored together
    // with it.
    EXPECT_EQ(std::string(text.begin(), text.end()), std::string("/state/crash.log", 17));
    EXPECT_EQ(type, platform::RegistryType::Text);
}

TEST_F(RegistryReaders, stored_values_replace_the_defaults_and_are_not_rewritten)
{
    uint32_t number = 800;
    ASSERT_EQ(key.setValue("video.width", platform::RegistryType::Number32, &number, 4), platform::RegistryStatus::Ok);
    uint8_t eight[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    ASSERT_EQ(key.setValue("video.device", platform::RegistryType::Binary, eight, 8), platform::RegistryStatus::Ok);
    // Three bytes are given, so the stored de carries its NUL.
    ASSERT_EQ(key.setValue("lang", platform::RegistryType::Text, "de", 3), platform::RegistryStatus::Ok);

    uint32_t width = 1024;
    readRegistryDword(width, key, "video.width");
    EXPECT_EQ(width, 800u);
    uint8_t device[16] = {};
    readRegistryBinary(device, sizeof device, key, "video.device");
    EXPECT_EQ(device[7], 9);
    EXPECT_EQ(device[8], 0);  // a shorter value replaces only its first bytes
    char language[10] = "xxxxxxxxx";
    readRegistryString(language, sizeof language, key, "lang");
    EXPECT_STREQ(language, "de");
    // Reading a stored value does not write the default back, so the value is still 8 bytes long.
    EXPECT_EQ(stored("video.device").size(), 8u);
}

TEST_F(RegistryReaders, a_value_too_big_keeps_the_default_and_the_stored_value)
{
    std::string longText(40, 'x');
    ASSERT_EQ(key.setValue("lang", platform::RegistryType::Text, longText.c_str(), uint32_t(longText.size() + 1)),
              platform::RegistryStatus::Ok);
    uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(key.setValue("video.width", platform::RegistryType::Binary, eight, 8), platform::RegistryStatus::Ok);

    // The 41-byte text cannot fit this 10-byte buffer, so the buffer keeps its empty default.
    char language[10] = "";
    readRegistryString(language, sizeof language, key, "lang");
    EXPECT_STREQ(language, "");
    uint32_t width = 1024;
    // The stored value is 8 bytes, which a 4-byte number cannot take, so width keeps 1024.
    readRegistryDword(width, key, "video.width");
    EXPECT_EQ(width, 1024u);

    // Neither refused value was overwritten with the caller's default.
    std::vector<uint8_t> text = stored("lang");
    EXPECT_EQ(std::string(text.begin(), text.end()), longText + std::string(1, '\0'));
    EXPECT_EQ(stored("video.width"), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(RegistryReaders, a_text_that_fills_its_buffer_is_still_terminated)
{
    // Stored as binary without a zero: exactly the buffer's size.
    ASSERT_EQ(key.setValue("lang", platform::RegistryType::Binary, "abcdefghij", 10), platform::RegistryStatus::Ok);
    char language[10];
    std::memset(language, 'z', sizeof language);
    readRegistryString(language, sizeof language, key, "lang");
    // The ten stored bytes fill the buffer, and the last one gives way to the terminator, which
    // leaves nine letters.
    EXPECT_EQ(std::string(language), "abcdefghi");
}

TEST_F(RegistryReaders, mount_list_is_sorted_by_name_and_ends_at_a_value_that_does_not_fit)
{
    platform::RegistryKey paths;
    ASSERT_TRUE(platform::RegistryKey::create(paths, "Software\\Trovik\\ZK3Editor\\Paths", "", store));
    auto put = [&](const char* name, const std::string& path) {
        paths.setValue(name, platform::RegistryType::Text, path.c_str(), uint32_t(path.size() + 1));
    };
    put("c", "/third");
    put("a", "/first");
    put("b", "/second");
    // The 600-character value does not fit the reader. d sorts after c, so the list ends there,
    // and e is never returned even though it is short.
    put("d", std::string(600, 'y'));
    put("e", "/after-the-long-one");

    // The names were written out of order and come back sorted.
    auto list = readMountList(paths);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], (std::pair<std::string, std::string>{"a", "/first"}));
    EXPECT_EQ(list[1], (std::pair<std::string, std::string>{"b", "/second"}));
    EXPECT_EQ(list[2], (std::pair<std::string, std::string>{"c", "/third"}));
}

TEST(ConfigurationCheck, folder_error_names_the_value_and_at_most_100_characters_of_the_path)
{
    EXPECT_EQ(configuredPathError("/no/such", "path.maps"), "path.maps : \"/no/such\"");
    std::string longPath(150, 'p');
    // A 150-character path is cut to its first 100 characters in the message.
    EXPECT_EQ(configuredPathError(longPath.c_str(), "path.install"),
              "path.install : \"" + std::string(100, 'p') + "\"");
}

TEST(ConfigurationCheck, folders_mount_as_folders_and_only_an_archive_can_become_main_data)
{
    TempFolder folder;
    // A folder with an archive-like name, showing that the name alone does not make it an archive.
    std::filesystem::create_directories(folder.path() / "zk3.ca");
    FSRootSystem root;
    theRootSystem = &root;
    theArchiveSystem = nullptr;
    theMainArchive = nullptr;

    EXPECT_TRUE(isDirectory(folder.file("zk3.ca").c_str()));
    EXPECT_FALSE(isDirectory(folder.file("missing").c_str()));
    addArchive(folder.file("zk3.ca").c_str());
    addArchive(folder.file("missing").c_str());
    // Neither the folder nor the missing path becomes the main archive.
    EXPECT_EQ(theMainArchive, nullptr);
    // The file is written after the folder was added, so finding it shows that the folder's
    // contents are looked up when a file is opened.
    TempFolder::write(folder.file("zk3.ca/hello.txt"), "hello");
    FSFile* file = root.open("text:hello.txt");
    EXPECT_NE(file, nullptr);  // the folder is in the mount list
    delete file;
    // The global root points at a local object, so it is cleared before root goes out of scope.
    theRootSystem = nullptr;
}

TEST(ConfigurationCheck, display_device_falls_back_to_the_first_3d_then_any_device)
{
    Configuration saved = theConfiguration;
    VideoDeviceTable& t = theConfiguration.devices;
    t = VideoDeviceTable{};
    // Two devices are listed, told apart only by the first byte of their identifiers;
    // direct3DCount stays 0 for now.
    t.directDrawCount = 2;
    t.directDrawGuids[0][0] = 1;
    t.directDrawGuids[1][0] = 2;

    // Clearing all 16 bytes makes the first byte the only difference from a listed identifier.
    std::memset(theConfiguration.device, 0, 16);
    theConfiguration.device[0] = 2;
    checkDisplayDevice();
    EXPECT_EQ(theConfiguration.device[0], 2);  // listed: kept

    theConfiguration.device[0] = 7;
    checkDisplayDevice();
    EXPECT_EQ(theConfiguration.device[0], 1);  // no 3D device: the first device

    // Once device 2 is listed as 3D capable, an unlisted choice falls back to it instead of to the
    // first device.
    t.direct3DCount = 1;
    t.direct3DGuids[0][0] = 2;
    theConfiguration.device[0] = 7;
    checkDisplayDevice();
    EXPECT_EQ(theConfiguration.device[0], 2);
    theConfiguration = saved;
}

TEST(ConfigurationCheck, display_mode_falls_back_to_800_by_600)
{
    Configuration saved = theConfiguration;
    // Replaces the device table with one whose mode stream holds the given six bytes after a fixed
    // header, so each call lists only that one mode.
    auto listOnly = [](std::initializer_list<uint8_t> mode) {
        VideoDeviceTable& t = theConfiguration.devices;
        t = VideoDeviceTable{};
        const uint8_t head[] = {1, 0, 2, 0};
        std::memcpy(t.modeStream, head, 4);
        std::copy(mode.begin(), mode.end(), t.modeStream + 4);
        t.modeStream[10] = 4;
        t.modeStreamLength = 13;
    };
    listOnly({3, 16, 0x20, 0x03, 0x58, 0x02});  // 800 x 600 x 16
    VideoMode mode{1024, 768, 16};
    // 1024 x 768 is not listed, so the mode becomes 800 x 600 and the result is 2. Validating that
    // mode again gives 1.
    EXPECT_EQ(validateDisplayMode(&mode), 2);
    EXPECT_EQ(mode.width, 800);
    EXPECT_EQ(mode.height, 600);
    EXPECT_EQ(validateDisplayMode(&mode), 1);
    listOnly({3, 32, 0x00, 0x04, 0x00, 0x03});  // 1024 x 768 x 32
    mode = VideoMode{1024, 768, 16};
    // Only a 32-bit 1024 x 768 mode is listed, so neither the requested mode nor 800 x 600
    // matches, and the result is 0.
    EXPECT_EQ(validateDisplayMode(&mode), 0);
    theConfiguration = saved;
}

TEST(ConfigurationDefaults, crash_log_lives_in_the_state_folder)
{
    const char* old = std::getenv("XDG_STATE_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_STATE_HOME", "/tmp/some-state", 1);
    // The log path is a subfolder of XDG_STATE_HOME with crash.log inside it.
    EXPECT_EQ(defaultCrashLogPath(), "/tmp/some-state/Trovik/crash.log");
    // The variable is restored to its earlier state, including being removed if it was unset
    // before.
    if (old)
        setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
}

TEST_F(RegistryReaders, a_path_stored_as_anything_but_text_is_ignored_with_a_log_line)
{
    // The path reader accepts only Text values; both a Number32 and a Binary holding a slash and a
    // NUL are refused.
    const uint32_t slash = 0x2F;
    ASSERT_EQ(key.setValue("path.maps", platform::RegistryType::Number32, &slash, 4), platform::RegistryStatus::Ok);
    ASSERT_EQ(key.setValue("path.install", platform::RegistryType::Binary, "/\0", 2), platform::RegistryStatus::Ok);
    for (const char* name : {"path.maps", "path.install"}) {
        SCOPED_TRACE(name);
        char folder[256] = "/default";
        ::testing::internal::CaptureStderr();
        readRegistryPath(folder, sizeof folder, key, name);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_STREQ(folder, "/default");
        EXPECT_NE(log.find(std::string("The value ") + name + " is not text"), std::string::npos) << log;
    }

    platform::RegistryKey paths;
    ASSERT_TRUE(platform::RegistryKey::create(paths, "Software\\Trovik\\ZK3Editor\\Paths", "", store));
    ASSERT_EQ(paths.setValue("a", platform::RegistryType::Number32, &slash, 4), platform::RegistryStatus::Ok);
    ASSERT_EQ(paths.setValue("b", platform::RegistryType::Text, "/data", 6), platform::RegistryStatus::Ok);
    ::testing::internal::CaptureStderr();
    auto list = readMountList(paths);
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (std::pair<std::string, std::string>{"b", "/data"}));
    // Only the text entry is listed. The number entry is skipped with a log line instead of ending
    // the list, unlike the value that was too long.
    EXPECT_NE(log.find("Paths\\a is not text"), std::string::npos) << log;
}

TEST(ConfigurationLogs, windows_style_log_paths_are_converted_before_use)
{
    TempFolder folder;
    // Rewrites a path into drive-letter form with backslashes, which applyConfiguredLogPaths has
    // to convert back.
    auto windowsStyle = [](std::string path) {
        for (char& c : path)
            if (c == '/')
                c = '\\';
        return "C:" + path;
    };
    const std::string crashLog = folder.file("crash/zk3 crash.log");
    const std::string invalidLog = folder.file("invalid.log");
    std::snprintf(configuredCrashLogPath, sizeof configuredCrashLogPath, "%s", windowsStyle(crashLog).c_str());
    std::snprintf(configuredInvalidLogPath, sizeof configuredInvalidLogPath, "%s", windowsStyle(invalidLog).c_str());
    // Converts both configured paths and creates the crash log's folder now, since the assertion
    // below notes the crash writer cannot create it.
    applyConfiguredLogPaths();

    EXPECT_EQ(std::string(getCrashLogPath()), crashLog);
    EXPECT_TRUE(isDirectory(folder.file("crash").c_str())) << "made now: the crash writer cannot";
    ::testing::internal::CaptureStderr();
    // Writing one missing-data line shows that the converted invalid-data path is the one in use.
    logDataMissing(5, "stab:00000a0e");
    ::testing::internal::GetCapturedStderr();
    EXPECT_NE(TempFolder::read(invalidLog).find("stab:00000a0e"), std::string::npos);
    // Empties the invalid-data log path, so later tests do not write into this temporary folder.
    setInvalidDataLogPath("");
}

namespace {

// One value to store under the editor key, kept as raw bytes together with its type.
struct StoredSetting {
    const char* name;
    platform::RegistryType type;
    std::string bytes;
};

StoredSetting numberSetting(const char* name, uint32_t value)
{
    // Splits the number into four little-endian bytes, so 1024 gives 00 04 00 00.
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    return {name, platform::RegistryType::Number32, std::string(bytes, 4)};
}

StoredSetting textSetting(const char* name, const std::string& text)
{
    // Text values carry their NUL, like the defaults the readers write back.
    return {name, platform::RegistryType::Text, text + '\0'};
}

StoredSetting deviceSetting(char filler)
{
    return {"video.device", platform::RegistryType::Binary, std::string(16, filler)};
}

// The start-up's reading of the process's own store, in a child: a usable
// store goes on and prints the display mode and device it leaves; a folder
// error ends the child as it ends the editor. The one display, 0101...01,
// lists up to 1280 x 1024.
[[noreturn]] void readStoreInChild(const TempFolder& folder, const std::vector<StoredSetting>& settings)
{
    ::setenv("ZK3_HEADLESS", "1", 1);
    // Built once per child: one 3D-capable display whose identifier is sixteen 01 bytes, with
    // three 16-bit modes from 800 x 600 to 1280 x 1024.
    static const std::vector<platform::VideoDeviceInfo> devices = [] {
        platform::VideoDeviceInfo d;
        d.id.fill(1);
        d.name = "display1";
        d.supports3D = true;
        d.modes = {{800, 600, 16, 0}, {1024, 768, 16, 0}, {1280, 1024, 16, 0}};
        return std::vector<platform::VideoDeviceInfo>{d};
    }();
    platform::scriptVideoDevicesForTesting(&devices);
    // Uses the process's current store, the one readConfiguration reads, instead of a fixture
    // store.
    platform::RegistryStore& store = platform::RegistryStore::current();
    // Written once, by the reading, instead of once per value.
    store.deferWrites();
    const char* editor = "Software\\Trovik\\ZK3Editor";
    store.createKey(editor, "DATA");
    store.createKey("Software\\Trovik\\ZK3Editor\\Paths", "");
    // The usable base settings are written first and the case's settings after them, so under a
    // repeated name the case's value is the one left.
    std::vector<StoredSetting> all = {textSetting("path.missions", folder.path().string()),
                                      textSetting("path.maps", folder.path().string()),
                                      textSetting("path.install", folder.path().string()),
                                      textSetting("path.crashlog", folder.file("crash.log")),
                                      numberSetting("video.width", 1024),
                                      numberSetting("video.height", 768),
                                      numberSetting("video.refresh", 0xFFFFFFFF)};
    all.insert(all.end(), settings.begin(), settings.end());
    for (const StoredSetting& s : all)
        store.setValue(editor, s.name, s.type, s.bytes.data(), uint32_t(s.bytes.size()));
    // Defaults are set before the reading, so each refused value leaves its default in effect;
    // checkDisplayDevice then replaces an unlisted device.
    setDefaultConfiguration();
    readConfiguration();
    checkDisplayDevice();
    const Configuration& c = theConfiguration;
    std::fprintf(stderr, "display %u x %u x %u\n", c.width, c.height, c.bitsPerPixel);
    std::fprintf(stderr, "device ");
    for (uint8_t byte : c.device)
        std::fprintf(stderr, "%02x", byte);
    std::fprintf(stderr, "\n");
    std::fflush(stderr);
    // stderr was flushed by hand because _Exit ends the child without running destructors or
    // at-exit handlers.
    std::_Exit(0);
}

} // namespace

TEST(ConfigurationStore, a_display_size_or_device_the_display_lacks_is_named_and_an_unusable_folder_is_named)
{
    // Each case runs in its own child and is judged by its exit code and by a regular expression
    // over the child's whole standard error.
    struct StoreCase {
        const char* what;
        std::vector<StoredSetting> settings;
        int exitCode;
        const char* expected;  // standard error, as a regular expression
    };
    // 300 characters, past the 255-character limit named in the expected message.
    const std::string tooLong(300, 'm');
    const StoreCase cases[] = {
        {"width 0", {numberSetting("video.width", 0)}, 0,
         "The value video.width, 0, is no display size from 800 to 1280; its default 1024 stays in effect.*"
         "display 1024 x 768 x 16"},
        {"width 99999", {numberSetting("video.width", 99999)}, 0,
         "The value video.width, 99999, is no display size.*display 1024 x 768 x 16"},
        {"width 0xFFFFFFFF", {numberSetting("video.width", 0xFFFFFFFF)}, 0,
         "The value video.width, 4294967295, is no display size.*display 1024 x 768 x 16"},
        {"width just beyond the display", {numberSetting("video.width", 1281)}, 0,
         "The value video.width, 1281, is no display size.*display 1024 x 768 x 16"},
        {"width as text", {textSetting("video.width", "abc")}, 0,
         "The value video.width cannot be used; its default stays in effect.*display 1024 x 768 x 16"},
        {"height 0", {numberSetting("video.height", 0)}, 0,
         "The value video.height, 0, is no display size from 600 to 1024; its default 768 stays in effect.*"
         "display 1024 x 768 x 16"},
        {"height 99999", {numberSetting("video.height", 99999)}, 0,
         "The value video.height, 99999, is no display size.*display 1024 x 768 x 16"},
        {"height 0xFFFFFFFF", {numberSetting("video.height", 0xFFFFFFFF)}, 0,
         "The value video.height, 4294967295, is no display size.*display 1024 x 768 x 16"},
        {"height as text", {textSetting("video.height", "abc")}, 0,
         "The value video.height cannot be used; its default stays in effect.*display 1024 x 768 x 16"},
        // The default height beside a kept width makes a mode no device lists.
        {"width 800, height 99999", {numberSetting("video.width", 800), numberSetting("video.height", 99999)}, 0,
         "The value video.height, 99999, is no display size.*No device lists the mode 800 x 768 x 16; 800 x 600 x 16 "
         "is used.*display 800 x 600 x 16"},
        // A window shows any size between.
        {"unlisted size within the range", {numberSetting("video.width", 1000), numberSetting("video.height", 700)}, 0,
         "display 1000 x 700 x 16"},
        // The configuration error alone names the setting and its fault: nothing
        // between the device list and it says the value is ignored.
        {"missions folder too long", {textSetting("path.missions", "/" + tooLong)}, 1,
         "= display1\n\\[[^]]*\\] Could not read the configuration \\(path.missions : longer than 255 characters\\) "
         "properly"},
        {"missions folder as a number", {numberSetting("path.missions", 0x2F)}, 1,
         "= display1\n\\[[^]]*\\] Could not read the configuration \\(path.missions : not text\\) properly"},
        {"device as text", {textSetting("video.device", "abc")}, 0,
         "The value video.device cannot be used; its default stays in effect.*device (01){16}\n"},
        {"device as a number", {numberSetting("video.device", 7)}, 0,
         "The value video.device cannot be used; its default stays in effect.*device (01){16}\n"},
        {"device no device has", {deviceSetting('\x22')}, 0,
         "The value video.device, 22222222-2222-2222-22222222-22222222, is no device of this machine; the first "
         "device, 01010101-0101-0101-01010101-01010101, is used.*device (01){16}\n"},
        // Sixteen zero bytes are no choice: the first device, without a word.
        {"device not chosen", {deviceSetting('\0')}, 0, "= display1\ndisplay 1024 x 768 x 16\ndevice (01){16}\n$"},
    };
    TempFolder folder;
    // The first log line of a process brings the system report, which measures
    // for half a second: once here, not in every child.
    testing::internal::CaptureStderr();
    logPrintf("Reading stores in children.\n");
    testing::internal::GetCapturedStderr();
    // EXPECT_EXIT runs each call in a new child process, so one case's store and globals never
    // reach the next.
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(readStoreInChild(folder, c.settings), testing::ExitedWithCode(c.exitCode), c.expected);
    }
}
