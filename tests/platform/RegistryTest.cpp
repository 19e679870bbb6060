/*
 * Tests RegistryStore, which keeps typed values under case-insensitive, backslash-separated keys
 * in one text file, and RegistryKey, a handle opened on one key of a store. Values go in through
 * setValue and come back through queryValue, which reports the needed size before copying data, or
 * through enumValue; readValue and setDword wrap these calls. Every RegistryTest case gets a fresh
 * TempFolder with the store at a subfolder path. The tests cover round trips, the hand-written
 * text format, and damaged, oversized, linked, read-only and non-regular store files with their
 * .damaged backups and log lines. They also cover deferred writes, two stores sharing one file,
 * and how defaultPath reads the environment.
 */
#include "platform/Registry.h"

#include "platform/File.h"

#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using platformtest::LogCapture;
using platformtest::readFile;
using platformtest::ScopedEnv;
using platformtest::TempFolder;
using platformtest::writeFile;

namespace {

const char* const editorKey = "Software\\Trovik\\ZK3Editor";

// Copies a string's raw bytes, zeros included, for comparison with what queryValue returns.
std::vector<uint8_t> bytesOf(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

struct ReadBack {
    RegistryStatus status;
    RegistryType type;
    std::vector<uint8_t> bytes;
};

// Reads a value in two calls: the first passes no buffer and only learns the size and type, and
// the second fills a buffer of that size. If the first call fails, its status is returned with
// empty bytes.
ReadBack readValue(RegistryStore& store, std::string_view key, std::string_view name) {
    ReadBack r{};
    uint32_t size = 0;
    r.status = store.queryValue(key, name, &r.type, nullptr, &size);
    if (r.status != RegistryStatus::Ok)
        return r;
    r.bytes.resize(size);
    r.status = store.queryValue(key, name, &r.type, r.bytes.data(), &size);
    return r;
}

void setDword(RegistryStore& store, std::string_view key, std::string_view name, uint32_t v) {
    // Splits v into four little-endian bytes, lowest first, so 800 becomes 0x20, 0x03, 0, 0.
    // ASSERT_EQ in a void helper only leaves this function, not the calling test.
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    ASSERT_EQ(store.setValue(key, name, RegistryType::Number32, b, 4), RegistryStatus::Ok);
}

// While it lives, no file this process writes grows past `cap`: a store copied
// without end fails the test instead of filling the disk.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t cap) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit capped = old_;
        // The soft limit is kept at or below the hard limit, since setrlimit refuses a soft limit
        // above it.
        capped.rlim_cur = std::min(cap, old_.rlim_max);
        ::setrlimit(RLIMIT_FSIZE, &capped);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // test process.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    // Puts back both the old limit and the old handler, so later tests write without the cap.
    ~FileSizeCap() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

// Names are sorted so that comparisons do not depend on directory order.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A store just past the size limit, its lines numbered so that a copy cut or
// taken from the wrong place shows.
std::string tooLargeStore() {
    std::string text;
    // Appends numbered blocks of a little over 4000 characters until the text is longer than
    // maxFileSize plus 4096, so the result always exceeds the limit by more than 4096 bytes.
    for (size_t i = 0; text.size() <= RegistryStore::maxFileSize + 4096; ++i)
        text += "; block " + std::to_string(i) + std::string(4000, '-') + "\n";
    return text;
}

std::string firstBytes(const std::string& path, size_t count) {
    std::string bytes(count, 'x');
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), std::streamsize(count));
    // The string is shrunk to what was actually read, so a shorter file gives a shorter result.
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

class RegistryTest : public ::testing::Test {
protected:
    TempFolder folder;
    // path is built from folder in its initializer. That works only because folder is declared
    // first and is therefore constructed first. The subfolder is not created here.
    std::string path = folder.file("Trovik/registry.ini");
};

} // namespace

// A fresh store on the same path reads the values back, so they must have reached the file and not
// only memory.
TEST_F(RegistryTest, values_of_every_type_survive_a_fresh_store) {
    {
        RegistryStore store(path);
        ASSERT_TRUE(store.createKey(editorKey, "DATA"));
        // 0xFFFFFFFF checks that all 32 bits survive; they come back as four 0xFF bytes.
        setDword(store, editorKey, "video.refresh", 0xFFFFFFFFu);
        const char lang[] = "de";
        ASSERT_EQ(store.setValue(editorKey, "lang", RegistryType::Text, lang, 3), RegistryStatus::Ok);
        uint8_t device[16];
        for (int i = 0; i < 16; ++i)
            device[i] = static_cast<uint8_t>(i * 17);
        ASSERT_EQ(store.setValue(editorKey, "video.device", RegistryType::Binary, device, 16),
                  RegistryStatus::Ok);
    }
    RegistryStore store(path);
    EXPECT_EQ(store.keyClass(editorKey), "DATA");
    auto refresh = readValue(store, editorKey, "video.refresh");
    EXPECT_EQ(refresh.status, RegistryStatus::Ok);
    EXPECT_EQ(refresh.type, RegistryType::Number32);
    EXPECT_EQ(refresh.bytes, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    auto lang = readValue(store, editorKey, "lang");
    EXPECT_EQ(lang.type, RegistryType::Text);
    EXPECT_EQ(lang.bytes, (std::vector<uint8_t>{'d', 'e', 0}));
    auto device = readValue(store, editorKey, "video.device");
    EXPECT_EQ(device.type, RegistryType::Binary);
    ASSERT_EQ(device.bytes.size(), 16u);
    EXPECT_EQ(device.bytes[15], 255);
    EXPECT_EQ(device.bytes[1], 17);
}

TEST_F(RegistryTest, query_tells_missing_apart_from_a_buffer_too_small) {
    RegistryStore store(path);
    ASSERT_TRUE(store.createKey(editorKey, "DATA"));
    const char text[] = "c:\\crash.log";  // 13 bytes with the zero
    ASSERT_EQ(store.setValue(editorKey, "path.crashlog", RegistryType::Text, text, sizeof text),
              RegistryStatus::Ok);

    struct Case {
        const char* key;
        const char* name;
        uint32_t capacity;
        RegistryStatus expected;
        uint32_t sizeAfter;
    };
    // A missing key or value gives NotFound and leaves size alone, so 64 stays 64. A buffer under
    // 13 bytes, even 0, gives MoreData with size set to the 13 needed. A buffer of 13 or more
    // gives Ok with size set to the 13 bytes copied.
    const Case cases[] = {
        {"Software\\Nobody", "path.crashlog", 64, RegistryStatus::NotFound, 64},
        {editorKey, "path.missing", 64, RegistryStatus::NotFound, 64},
        {editorKey, "path.crashlog", 12, RegistryStatus::MoreData, 13},
        {editorKey, "path.crashlog", 0, RegistryStatus::MoreData, 13},
        {editorKey, "path.crashlog", 13, RegistryStatus::Ok, 13},
        {editorKey, "path.crashlog", 260, RegistryStatus::Ok, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.name + " / " + std::to_string(c.capacity));
        char buffer[260];
        // Filling the buffer with x lets the check below see whether a failed call wrote anything.
        std::memset(buffer, 'x', sizeof buffer);
        uint32_t size = c.capacity;
        // A null type pointer is accepted when the caller does not want the type.
        EXPECT_EQ(store.queryValue(c.key, c.name, nullptr, buffer, &size), c.expected);
        EXPECT_EQ(size, c.sizeAfter);
        if (c.expected == RegistryStatus::Ok)
            EXPECT_STREQ(buffer, text);
        else
            EXPECT_EQ(buffer[0], 'x') << "a failed read must leave the buffer alone";
    }
}

// Values come back in the order they were first set, not sorted. Setting ALPHA replaces alpha in
// place and keeps the first spelling of the name.
TEST_F(RegistryTest, enumeration_keeps_creation_order_across_saves_and_replacements) {
    {
        RegistryStore store(path);
        ASSERT_TRUE(store.createKey("Software\\Trovik\\ZK3Editor\\Paths", ""));
        for (const char* name : {"zeta", "alpha", "mid"}) {
            std::string data = std::string("/data/") + name;
            ASSERT_EQ(store.setValue("Software\\Trovik\\ZK3Editor\\Paths", name, RegistryType::Text,
                                     data.c_str(), static_cast<uint32_t>(data.size() + 1)),
                      RegistryStatus::Ok);
        }
        // Replacing a value keeps its place.
        ASSERT_EQ(store.setValue("Software\\Trovik\\ZK3Editor\\Paths", "ALPHA", RegistryType::Text,
                                 "/other", 7),
                  RegistryStatus::Ok);
    }
    RegistryStore store(path);
    RegistryKey key;
    // The order is read through a fresh store and a RegistryKey handle, so it survived the file.
    ASSERT_TRUE(RegistryKey::open(key, "Software\\Trovik\\ZK3Editor\\Paths", store));
    std::vector<std::pair<std::string, std::string>> seen;
    // Indexes run from 0 until enumValue stops returning Ok, and the end must be NotFound exactly
    // at index 3.
    for (uint32_t i = 0;; ++i) {
        char name[32];
        // nameCap and dataSize go in as buffer capacities and come back as lengths, so they are
        // reset on every pass.
        uint32_t nameCap = sizeof name;
        char data[512];
        uint32_t dataSize = sizeof data;
        RegistryType type{};
        RegistryStatus st = key.enumValue(i, name, &nameCap, &type, data, &dataSize);
        if (st != RegistryStatus::Ok) {
            EXPECT_EQ(st, RegistryStatus::NotFound);
            EXPECT_EQ(i, 3u);
            break;
        }
        // The returned name length leaves out the terminating zero.
        EXPECT_EQ(nameCap, std::strlen(name));
        EXPECT_EQ(type, RegistryType::Text);
        seen.emplace_back(name, data);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                        {"zeta", "/data/zeta"}, {"alpha", "/other"}, {"mid", "/data/mid"}}));
    // A lower-case spelling of the key path finds the same key.
    EXPECT_EQ(store.valueCount("software\\trovik\\zk3editor\\paths"), 3u);
}

TEST_F(RegistryTest, enumeration_reports_a_name_or_data_that_does_not_fit) {
    RegistryStore store(path);
    ASSERT_TRUE(store.createKey("K", ""));
    std::string longName(32, 'n');  // one more than 31 characters
    std::string bigData(600, 'd');
    ASSERT_EQ(store.setValue("K", longName, RegistryType::Text, "x", 2), RegistryStatus::Ok);
    ASSERT_EQ(store.setValue("K", "short", RegistryType::Binary, bigData.data(), 600), RegistryStatus::Ok);
    ASSERT_EQ(store.setValue("K", "fine", RegistryType::Text, "ok", 3), RegistryStatus::Ok);

    char name[32];
    char data[512];
    struct Case {
        uint32_t index;
        RegistryStatus expected;
    };
    // name holds 32 bytes, so a 32-character name, which needs 33 with its zero, gives MoreData at
    // index 0. 600 data bytes against a 512-byte buffer give MoreData at index 1. Index 2 fits,
    // and index 3 is past the end.
    for (Case c : {Case{0, RegistryStatus::MoreData}, Case{1, RegistryStatus::MoreData},
                   Case{2, RegistryStatus::Ok}, Case{3, RegistryStatus::NotFound}}) {
        SCOPED_TRACE(c.index);
        uint32_t nameCap = sizeof name;
        uint32_t dataSize = sizeof data;
        EXPECT_EQ(store.enumValue("K", c.index, name, &nameCap, nullptr, data, &dataSize), c.expected);
    }
}

TEST_F(RegistryTest, keys_and_names_match_without_case_and_with_stray_backslashes) {
    RegistryStore store(path);
    ASSERT_TRUE(store.createKey("Software\\Trovik\\ZK3Addon", "DATA"));
    // Leading, doubled and trailing backslashes are dropped and case is ignored, so this names the
    // key created above; the value name also matches under another case.
    ASSERT_EQ(store.setValue("\\software\\\\TROVIK\\zk3addon\\", "Path.Missions", RegistryType::Text,
                             "/m", 3),
              RegistryStatus::Ok);
    auto r = readValue(store, "SOFTWARE\\Trovik\\ZK3Addon", "path.missions");
    EXPECT_EQ(r.status, RegistryStatus::Ok);
    EXPECT_EQ(r.bytes, (std::vector<uint8_t>{'/', 'm', 0}));
    EXPECT_EQ(store.valueCount("Software\\Trovik\\ZK3Addon"), 1u);
    // A parent of an existing key exists; a sibling does not.
    EXPECT_TRUE(store.keyExists("Software\\Trovik"));
    // Keys match by whole components, so a last component that is only a prefix of an existing one
    // does not exist, and neither does an unrelated sibling.
    EXPECT_FALSE(store.keyExists("Software\\Trovik\\ZK3"));
    EXPECT_FALSE(store.keyExists("Software\\Trovik\\ZK3Editor"));
}

TEST_F(RegistryTest, open_needs_an_existing_key_and_create_keeps_the_first_class) {
    RegistryStore store(path);
    RegistryKey key;
    EXPECT_FALSE(RegistryKey::open(key, "Software\\Trovik\\ZK3Editor\\Troubleshoot", store));
    EXPECT_FALSE(key.isOpen());
    // Setting through a handle that failed to open gives Error, while setting on a missing key
    // through the store gives NotFound.
    EXPECT_EQ(key.setValue("x", RegistryType::Text, "a", 2), RegistryStatus::Error);
    EXPECT_EQ(store.setValue("Software\\Nowhere", "x", RegistryType::Text, "a", 2),
              RegistryStatus::NotFound);
    EXPECT_FALSE(std::filesystem::exists(path)) << "reads and refused writes create no file";

    ASSERT_TRUE(RegistryKey::create(key, editorKey, "DATA", store));
    EXPECT_TRUE(key.isOpen());
    // Creating an existing key succeeds but keeps the class given at its first creation.
    ASSERT_TRUE(RegistryKey::create(key, editorKey, "OTHER", store));
    EXPECT_EQ(store.keyClass(editorKey), "DATA");
    // A key that exists only above another can take values.
    RegistryKey parent;
    // This parent exists only because a key below it was created, yet it opens and takes values
    // like any other key.
    ASSERT_TRUE(RegistryKey::open(parent, "Software\\Trovik", store));
    EXPECT_EQ(parent.setValue("v", RegistryType::Text, "p", 2), RegistryStatus::Ok);
    EXPECT_EQ(readValue(store, "Software\\Trovik", "v").status, RegistryStatus::Ok);
}

TEST_F(RegistryTest, awkward_names_and_contents_round_trip_exactly) {
    struct Case {
        std::string name;
        RegistryType type;
        std::string data;
        std::string expected;
    };
    // Text without a trailing zero gets one added, text already ending in a zero gets no second
    // one, and empty text becomes a single zero. Binary data and numbers come back exactly, an
    // empty binary as no bytes at all. The empty name is the key's default value.
    const std::string zero(1, '\0');
    const std::vector<Case> cases = {
        {"plain", RegistryType::Text, "abc", "abc" + zero},
        {"empty text", RegistryType::Text, "", zero},
        {"with=equals", RegistryType::Text, "a=b" + zero, "a=b" + zero},
        {"%percent[brackets];@at", RegistryType::Text, "x" + zero, "x" + zero},
        {"line\nbreak", RegistryType::Text, "one\ntwo\r\nthree\\four\tfive" + zero,
         "one\ntwo\r\nthree\\four\tfive" + zero},
        {"  spaces  ", RegistryType::Text, "  lead and trail  " + zero, "  lead and trail  " + zero},
        {"inner zero", RegistryType::Text, std::string("a\0b", 3) + zero, std::string("a\0b", 3) + zero},
        {"high bytes \xE4", RegistryType::Text, "\xC4\xD6\xDC\x7F\x01" + zero, "\xC4\xD6\xDC\x7F\x01" + zero},
        {"", RegistryType::Text, "default value" + zero, "default value" + zero},
        {"empty binary", RegistryType::Binary, "", ""},
        {"binary", RegistryType::Binary, std::string("\0\xFF\n]=", 5), std::string("\0\xFF\n]=", 5)},
        {"number", RegistryType::Number32, std::string("\x78\x56\x34\x12", 4), std::string("\x78\x56\x34\x12", 4)},
    };
    {
        RegistryStore store(path);
        // The key name and class hold ], a newline and %, so the writer has to escape the
        // characters its own format uses.
        ASSERT_TRUE(store.createKey("Weird]Key\n%", "cl\nass"));
        for (const Case& c : cases)
            ASSERT_EQ(store.setValue("Weird]Key\n%", c.name, c.type, c.data.data(),
                                     static_cast<uint32_t>(c.data.size())),
                      RegistryStatus::Ok)
                << c.name;
    }
    RegistryStore store(path);
    EXPECT_EQ(store.keyClass("Weird]Key\n%"), "cl\nass");
    // A count equal to cases.size() shows that no two awkward names collapsed into one.
    EXPECT_EQ(store.valueCount("Weird]Key\n%"), cases.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = readValue(store, "Weird]Key\n%", c.name);
        ASSERT_EQ(r.status, RegistryStatus::Ok);
        EXPECT_EQ(r.type, c.type);
        EXPECT_EQ(r.bytes, bytesOf(c.expected));
    }
}

TEST_F(RegistryTest, a_number_must_be_four_bytes) {
    RegistryStore store(path);
    ASSERT_TRUE(store.createKey("K", ""));
    // Number32 takes exactly four bytes; two or five are refused with Error and store nothing.
    EXPECT_EQ(store.setValue("K", "n", RegistryType::Number32, "\1\2", 2), RegistryStatus::Error);
    EXPECT_EQ(store.setValue("K", "n", RegistryType::Number32, "\1\2\3\4\5", 5), RegistryStatus::Error);
    EXPECT_EQ(readValue(store, "K", "n").status, RegistryStatus::NotFound);
}

TEST_F(RegistryTest, a_hand_written_store_is_read) {
    std::filesystem::create_directories(folder.file("Trovik"));
    // The file is written as a person would write it, with CRLF line ends, a ; comment, an @class
    // line and a blank line between keys.
    writeFile(path,
              "; written by the set-up script\r\n"
              "[Software\\Trovik\\ZK3Editor]\r\n"
              "@class=DATA\r\n"
              "video.refresh=dword:ffffffff\r\n"
              "video.width=dword:320\r\n"
              "path.install=text:/opt/zk3 data\r\n"
              "\r\n"
              "[Software\\Trovik\\ZK3Editor\\Paths]\r\n"
              "a=text:/opt/zk3/zk3.ca\r\n");
    LogCapture log;
    RegistryStore store(path);
    EXPECT_EQ(readValue(store, editorKey, "video.refresh").bytes, (std::vector<uint8_t>{255, 255, 255, 255}));
    // dword digits are hexadecimal, so 320 reads as 0x320, which is 800, stored as 0x20, 0x03, 0,
    // 0.
    EXPECT_EQ(readValue(store, editorKey, "video.width").bytes, (std::vector<uint8_t>{0x20, 3, 0, 0}));
    EXPECT_EQ(readValue(store, editorKey, "path.install").bytes, bytesOf(std::string("/opt/zk3 data") + '\0'));
    EXPECT_EQ(store.valueCount("Software\\Trovik\\ZK3Editor\\Paths"), 1u);
    // A well-formed file logs nothing.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(RegistryTest, a_missing_store_reads_empty_with_one_log_line) {
    LogCapture log;
    RegistryStore store(path);
    EXPECT_FALSE(store.keyExists(editorKey));
    EXPECT_EQ(readValue(store, editorKey, "lang").status, RegistryStatus::NotFound);
    EXPECT_EQ(store.valueCount(editorKey), 0u);
    // A missing file is read as an empty store. After three reads, exactly one line has been
    // logged, and it names the path.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(path), std::string::npos);
}

TEST_F(RegistryTest, hand_edited_lines_are_read) {
    struct Case {
        const char* what;
        std::string text;
        std::string key;
        std::string name;
        std::string value;  // the text read back, without its zero
    };
    // Blanks inside the brackets and around = are trimmed, but blanks ending a text are kept. A
    // backslash that starts no known escape stays as it is, while a doubled backslash, \t and \x41
    // still become a backslash, a tab and A.
    const std::vector<Case> cases = {
        {"byte-order mark", "\xEF\xBB\xBF[K]\nv=text:x\n", "K", "v", "x"},
        {"blank after ]", "[K] \t\nv=text:x\n", "K", "v", "x"},
        {"blanks inside the brackets", "[ K ]\nv=text:x\n", "K", "v", "x"},
        {"blanks around =", "[K]\n  v  =  text:x\n", "K", "v", "x"},
        {"trailing blanks of a text are kept", "[K]\nv = text:x  \n", "K", "v", "x  "},
        {"Windows path with single backslashes", "[K]\np=text:C:\\games\\zk3\\new\\temp\n", "K", "p",
         "C:\\games\\zk3\\new\\temp"},
        {"a backslash that starts no escape", "[K]\np=text:data\\zk3.ca\n", "K", "p", "data\\zk3.ca"},
        {"escapes still work", "[K]\nv=text:a\\\\b\\tc\\x41\n", "K", "v", "a\\b\tcA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new folder, so no file or backup from an earlier case is left.
        std::filesystem::remove_all(folder.file("Trovik"));
        std::filesystem::create_directories(folder.file("Trovik"));
        writeFile(path, c.text);
        // The capture starts before the store is built, so anything logged while loading is seen.
        LogCapture log;
        RegistryStore store(path);
        auto r = readValue(store, c.key, c.name);
        ASSERT_EQ(r.status, RegistryStatus::Ok);
        EXPECT_EQ(r.bytes, bytesOf(c.value + '\0'));
        // The streamed message is built only when the check fails, so at(0) is never called on an
        // empty list.
        EXPECT_TRUE(log.lines().empty()) << log.lines().at(0);
    }
    // A number may carry blanks too.
    writeFile(path, "[K]\nn = dword: 10 \n");
    RegistryStore store(path);
    // The blanks are ignored and 10 reads as hexadecimal 0x10, stored as 0x10, 0, 0, 0.
    EXPECT_EQ(readValue(store, "K", "n").bytes, (std::vector<uint8_t>{0x10, 0, 0, 0}));
}

TEST_F(RegistryTest, written_texts_never_read_as_typed_paths) {
    // The texts hold real tabs and newlines after a drive prefix, single and doubled backslashes,
    // and a literal backslash followed by t. Once the writer has saved them, the reader's leniency
    // toward unescaped backslashes must not change any of them.
    const std::vector<std::string> texts = {"C:\tx", "c:\ny", "C:\\games", "\\\\server\\share", "a\\tb"};
    {
        RegistryStore store(path);
        ASSERT_TRUE(store.createKey("K", ""));
        for (size_t i = 0; i < texts.size(); ++i)
            ASSERT_EQ(store.setValue("K", "v" + std::to_string(i), RegistryType::Text, texts[i].c_str(),
                                     uint32_t(texts[i].size() + 1)),
                      RegistryStatus::Ok);
    }
    RegistryStore store(path);
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(readValue(store, "K", "v" + std::to_string(i)).bytes, bytesOf(texts[i] + '\0')) << i;
}

TEST_F(RegistryTest, an_unreadable_line_is_skipped_and_the_original_kept_before_the_first_write) {
    struct Case {
        std::string text;
        size_t badLine;
        bool keyKept;  // K and its good value w survive
    };
    // Each case has one bad line, counted from 1, and the good lines around it are still read. The
    // exception is a bad key header: the values after it are dropped rather than filed under
    // another key. The last case is binary bytes, not text.
    const std::vector<Case> cases = {
        {"video.width=dword:400\n[K]\nw=text:ok\n", 1, true},  // value outside any key
        {"[K]\nno equals sign\nw=text:ok\n", 2, true},
        {"[K]\nv=dword:123456789\nw=text:ok\n", 2, true},  // more than 32 bits
        {"[K]\nv=dword:12xz\nw=text:ok\n", 2, true},
        {"[K]\nv=hex:abc\nw=text:ok\n", 2, true},  // odd digit count
        {"[K]\nv=hex:zz\nw=text:ok\n", 2, true},
        {"[K]\nv=real:1.5\nw=text:ok\n", 2, true},  // unknown type
        {"[K]\nna%4=text:x\nw=text:ok\n", 2, true},  // cut name escape
        {std::string("[K]\nv=text:a\0b\nw=text:ok\n", 24), 2, true},
        {"[K\nv=text:x\n", 1, false},  // unclosed key: its values are not given to another
        {"[]\n", 1, false},
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 1, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        std::filesystem::remove_all(folder.file("Trovik"));
        std::filesystem::create_directories(folder.file("Trovik"));
        writeFile(path, c.text);
        LogCapture log;
        RegistryStore store(path);
        EXPECT_EQ(store.keyExists("K"), c.keyKept);
        // The bad value v is never partly read into the store.
        EXPECT_EQ(readValue(store, "K", "v").status, RegistryStatus::NotFound);
        if (c.keyKept) {
            EXPECT_EQ(readValue(store, "K", "w").bytes, bytesOf(std::string("ok") + '\0'));
        }
        ASSERT_FALSE(log.lines().empty());
        EXPECT_NE(log.lines().at(0).find("line " + std::to_string(c.badLine) + " "), std::string::npos)
            << log.lines().at(0);

        // Loading alone creates no backup file.
        EXPECT_FALSE(std::filesystem::exists(path + ".damaged")) << "reading alone writes nothing";
        // The first write keeps the original, unchanged, as .damaged before the file is rewritten.
        ASSERT_TRUE(store.createKey(editorKey, "DATA"));
        EXPECT_EQ(readFile(path + ".damaged"), c.text) << "the original is kept untouched";
        // A new store reads the rewritten file and finds the new key together with any good lines
        // from the damaged one.
        RegistryStore again(path);
        EXPECT_TRUE(again.keyExists(editorKey));
        EXPECT_EQ(again.keyExists("K"), c.keyKept);
        setDword(store, editorKey, "later", 1);
        // Later writes find a file that reads cleanly, so they make no further backup.
        EXPECT_FALSE(std::filesystem::exists(path + ".damaged.1")) << "one backup per damaged file";
    }
}

TEST_F(RegistryTest, a_second_damaged_store_never_overwrites_the_first_backup) {
    const std::string badLines = "[K]\nuser's own=dword:zz\n";
    const std::string laterDamage = "[K]\nlater damage\n";
    const std::string tooLarge = tooLargeStore();
    struct Case {
        const char* what;
        const std::string& first;
        const std::string& second;
    };
    // Each case damages the file, writes once, damages it again and writes once more. The second
    // backup takes the next free name, .damaged.1, so the first is never overwritten, whether the
    // damage is bad lines or a file over the size limit.
    const Case cases[] = {
        {"unreadable lines twice", badLines, laterDamage},
        {"too large after unreadable lines", badLines, tooLarge},
        {"unreadable lines after too large", tooLarge, laterDamage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder.file("Trovik"));
        std::filesystem::create_directories(folder.file("Trovik"));
        writeFile(path, c.first);
        {
            RegistryStore store(path);
            ASSERT_TRUE(store.createKey(editorKey, "DATA"));
        }
        writeFile(path, c.second);
        {
            RegistryStore store(path);
            ASSERT_TRUE(store.createKey("Other", ""));
        }
        // Whole texts compared without printing megabytes when they differ.
        EXPECT_TRUE(readFile(path + ".damaged") == c.first);
        EXPECT_TRUE(readFile(path + ".damaged.1") == c.second);
        EXPECT_FALSE(std::filesystem::exists(path + ".damaged.2"));
        RegistryStore again(path);
        // The final file reads cleanly and holds the key from the second write.
        EXPECT_TRUE(again.keyExists("Other"));
    }
}

TEST_F(RegistryTest, a_linked_or_read_only_store_is_not_replaced) {
    std::filesystem::create_directories(folder.file("Trovik"));
    std::filesystem::create_directories(folder.file("real"));
    const std::string original = "[" + std::string(editorKey) + "]\nold=text:x\n";
    struct Case {
        const char* what;
        bool link;
        bool readOnly;
    };
    // A link whose target is writable is written through, and the link stays a link. A read-only
    // file, linked or not, keeps its bytes and its mode, while the change lives on in memory.
    for (const Case& c : {Case{"link", true, false}, Case{"read-only", false, true}, Case{"read-only link", true, true}}) {
        SCOPED_TRACE(c.what);
        // Removes the link or file that the previous case left at the store path.
        std::filesystem::remove(path);
        const std::string file = c.link ? folder.file("real/registry.ini") : path;
        writeFile(file, original);
        if (c.link)
            std::filesystem::create_symlink("../real/registry.ini", path);
        if (c.readOnly)
            ::chmod(file.c_str(), 0444);
        LogCapture log;
        RegistryStore store(path);
        setDword(store, editorKey, "new", 7);
        EXPECT_EQ(readValue(store, editorKey, "new").bytes, (std::vector<uint8_t>{7, 0, 0, 0})) << "kept in memory";
        EXPECT_EQ(std::filesystem::is_symlink(path), c.link);
        struct stat st{};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        if (c.readOnly) {
            EXPECT_EQ(st.st_mode & 0777, 0444u);
            EXPECT_EQ(readFile(file), original);
            setDword(store, editorKey, "newer", 8);
            // Two refused writes log only one line, and that line mentions read-only.
            ASSERT_EQ(log.lines().size(), 1u) << "said once";
            EXPECT_NE(log.lines()[0].find("read-only"), std::string::npos);
        } else {
            EXPECT_NE(readFile(file).find("new=dword:00000007"), std::string::npos) << readFile(file);
        }
        ::chmod(file.c_str(), 0600);
        std::filesystem::remove(file);
    }
}

TEST_F(RegistryTest, a_store_too_large_is_never_cut_nor_written_over) {
    const std::string trovik = folder.file("Trovik");
    const std::string far = folder.file("far");
    const std::string huge = folder.file("far/huge");
    // 4 shifted left by 30 is 4 GiB. ftruncate makes the file sparse, so it takes almost no disk
    // space yet reads as zeros.
    const off_t hugeSize = off_t(4) << 30;
    struct Case {
        const char* what;
        bool linkToSparse;  // else a regular store just past the limit
        const char* logged;
        bool written;
        std::vector<std::string> beside;
    };
    // A regular store over the limit is logged as damaged (too large), moved aside whole as
    // .damaged and replaced by a small new file. A link to a huge sparse file is logged, never
    // written or moved, and later writes stay refused.
    const Case cases[] = {
        {"regular store", false, "damaged (too large)", true,
         {"registry.ini", "registry.ini.damaged", "registry.ini.lock"}},
        {"link to a 4 GB sparse file", true, "is a link whose target", false,
         {"registry.ini", "registry.ini.lock"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(trovik);
        std::filesystem::remove_all(far);
        std::filesystem::create_directories(trovik);
        std::filesystem::create_directories(far);
        std::string original;
        if (c.linkToSparse) {
            int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::ftruncate(fd, hugeSize), 0);
            ::close(fd);
            std::filesystem::create_symlink("../far/huge", path);
        } else {
            original = tooLargeStore();
            writeFile(path, original);
        }
        // 64 shifted left by 20 is 64 MiB.
        FileSizeCap cap(64 << 20);
        LogCapture log;
        RegistryStore store(path);
        EXPECT_FALSE(store.keyExists("K"));
        ASSERT_FALSE(log.lines().empty());
        EXPECT_NE(log.lines()[0].find(c.logged), std::string::npos) << log.lines()[0];
        EXPECT_EQ(store.createKey(editorKey, "DATA"), c.written);
        // The folder holds the store, its backup if one was made, and registry.ini.lock, with no
        // temporary file left over.
        EXPECT_EQ(namesIn(trovik), c.beside);
        EXPECT_EQ(std::filesystem::is_symlink(path), c.linkToSparse) << "a link stays a link";

        if (c.linkToSparse) {
            EXPECT_EQ(std::filesystem::file_size(huge), uint64_t(hugeSize)) << "the target is left as it is";
            // The first 64 KiB of the target still read as zeros, so nothing was written into it.
            EXPECT_EQ(firstBytes(huge, 65536), std::string(65536, '\0'));
            EXPECT_EQ(namesIn(far), std::vector<std::string>{"huge"}) << "nothing is written beside the target";
            // A second refused write logs nothing more.
            EXPECT_FALSE(store.createKey(editorKey, "DATA"));
            EXPECT_EQ(log.lines().size(), 1u) << "said once";
            continue;
        }
        const std::string moved = readFile(path + ".damaged");
        EXPECT_EQ(moved.size(), original.size());
        EXPECT_TRUE(moved == original) << "the store is moved aside whole";
        ASSERT_EQ(log.lines().size(), 2u);
        // The second log line ends with the backup path followed by a full stop and a newline.
        EXPECT_NE(log.lines()[1].find("moved aside whole as " + path + ".damaged.\n"), std::string::npos)
            << log.lines()[1];
        // The replacement holds only the newly created key, far below the old size.
        EXPECT_LT(std::filesystem::file_size(path), 4096u) << "the store now holds the new key only";
        RegistryStore again(path);
        EXPECT_TRUE(again.keyExists(editorKey));
    }
}

TEST_F(RegistryTest, a_store_that_is_no_regular_file_is_neither_read_nor_written) {
    const std::string trovik = folder.file("Trovik");
    struct Case {
        const char* what;
        void (*make)(const std::string& path, const std::string& aside);
    };
    // Each case puts something other than a regular file at the store path: a link to a device
    // that reads zeros without end, a named pipe, a link to a named pipe, and a folder. The store
    // neither reads nor replaces any of them, logs the reason once, and creates nothing beside the
    // path or its target.
    const Case cases[] = {
        {"link to /dev/zero", [](const std::string& p, const std::string&) {
             std::filesystem::create_symlink("/dev/zero", p);
         }},
        {"named pipe", [](const std::string& p, const std::string&) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"link to a named pipe", [](const std::string& p, const std::string& aside) {
             // The pipe lives outside the store folder at aside, so the check at the end can tell
             // whether anything was written next to it.
             ASSERT_EQ(::mkfifo(aside.c_str(), 0600), 0);
             std::filesystem::create_symlink(aside, p);
         }},
        {"folder", [](const std::string& p, const std::string&) { std::filesystem::create_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(trovik);
        std::filesystem::create_directories(trovik);
        const std::string aside = folder.file("pipe");
        std::filesystem::remove(aside);
        c.make(path, aside);
        FileSizeCap cap(64 << 20);
        LogCapture log;
        // A blocking open of a named pipe for reading waits for a writer, so the pipe cases would
        // hang if the store opened the path that way.
        RegistryStore store(path);
        EXPECT_FALSE(store.keyExists(editorKey));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("not a regular file"), std::string::npos) << log.lines()[0];
        EXPECT_FALSE(store.createKey(editorKey, "DATA"));
        EXPECT_EQ(log.lines().size(), 1u) << "said once";
        std::vector<std::string> names = namesIn(trovik);
        // The lock file may or may not exist, so it is dropped before comparing.
        std::erase(names, "registry.ini.lock");
        EXPECT_EQ(names, std::vector<std::string>{"registry.ini"}) << "nothing written beside it";
        EXPECT_FALSE(std::filesystem::exists("/dev/zero.damaged"));
        names = namesIn(folder.path());
        std::erase(names, "pipe");
        EXPECT_EQ(names, std::vector<std::string>{"Trovik"});
    }
}

TEST_F(RegistryTest, deferred_writes_are_seen_at_once_and_written_in_one_go) {
    RegistryStore store(path);
    ASSERT_TRUE(store.createKey(editorKey, "DATA"));
    const std::string before = readFile(path);
    // After deferWrites, this store sees its own changes at once, but the file is left untouched
    // until writeDeferred writes them all together.
    store.deferWrites();
    ASSERT_TRUE(store.createKey("Software\\Trovik\\ZK3Addon", "DATA"));
    for (uint32_t i = 0; i < 20; ++i)
        setDword(store, editorKey, "n" + std::to_string(i), i);
    EXPECT_EQ(readFile(path), before) << "nothing written yet";
    EXPECT_EQ(readValue(store, editorKey, "n19").bytes, (std::vector<uint8_t>{19, 0, 0, 0}));
    // Another writer meanwhile: its change and the deferred ones both survive.
    RegistryStore other(path);
    setDword(other, editorKey, "fromOther", 5);
    ASSERT_TRUE(store.writeDeferred());
    RegistryStore fresh(path);
    // The 20 deferred values plus the one from other make 21.
    EXPECT_EQ(fresh.valueCount(editorKey), 21u);
    EXPECT_TRUE(fresh.keyExists("Software\\Trovik\\ZK3Addon"));
    // Writes are immediate again.
    setDword(store, editorKey, "after", 1);
    RegistryStore last(path);
    EXPECT_EQ(readValue(last, editorKey, "after").status, RegistryStatus::Ok);
}

TEST_F(RegistryTest, changes_leave_no_temporary_files_and_a_private_file) {
    RegistryStore store(path);
    ASSERT_TRUE(store.createKey(editorKey, "DATA"));
    for (uint32_t i = 0; i < 5; ++i)
        setDword(store, editorKey, "n" + std::to_string(i), i);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.file("Trovik")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Only the store and its lock file remain after six writes, so no write leaves a temporary
    // file behind.
    EXPECT_EQ(names, (std::vector<std::string>{"registry.ini", "registry.ini.lock"}));
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Mask 077 covers every group and other permission bit.
    EXPECT_EQ(st.st_mode & 077, 0u) << "other users must not read the store";
}

TEST_F(RegistryTest, two_stores_on_one_file_keep_each_others_changes) {
    RegistryStore first(path);
    RegistryStore second(path);
    ASSERT_TRUE(first.createKey(editorKey, "DATA"));
    setDword(first, editorKey, "video.width", 800);
    setDword(second, editorKey, "video.height", 600);  // second has not read the file yet
    setDword(first, editorKey, "video.bpp", 16);       // first must not drop the height
    RegistryStore fresh(path);
    EXPECT_EQ(fresh.valueCount(editorKey), 3u);
    // first reads back the value second wrote, so a write takes in the file's current contents
    // instead of only adding its own. 600 is 0x258, stored as 0x58, 0x02, 0, 0.
    EXPECT_EQ(readValue(first, editorKey, "video.height").bytes, (std::vector<uint8_t>{0x58, 2, 0, 0}));
}

TEST(RegistryPath, environment_chooses_the_store_file) {
    TempFolder folder;
    {
        ScopedEnv reg("ZK3_REGISTRY", folder.file("own.ini").c_str());
        // ZK3_REGISTRY, when set, names the file outright.
        EXPECT_EQ(RegistryStore::defaultPath(), folder.file("own.ini"));
    }
    // The variable stays unset for the rest of the test, so the later checks fall through to
    // XDG_CONFIG_HOME and then to HOME.
    ScopedEnv reg("ZK3_REGISTRY", nullptr);
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", folder.path().c_str());
        // XDG_CONFIG_HOME gives the folder, and the fixed subfolder and file name are appended to
        // it.
        EXPECT_EQ(RegistryStore::defaultPath(), folder.file("Trovik/registry.ini"));
    }
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", folder.path().c_str());
    // Without XDG_CONFIG_HOME, HOME/.config takes its place.
    EXPECT_EQ(RegistryStore::defaultPath(), folder.file(".config/Trovik/registry.ini"));
    // A relative XDG_CONFIG_HOME is ignored, as the base-directory rules say.
    ScopedEnv relative("XDG_CONFIG_HOME", "relative/dir");
    EXPECT_EQ(RegistryStore::defaultPath(), folder.file(".config/Trovik/registry.ini"));
}
