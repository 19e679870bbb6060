/*
 * Tests the headless path of showMessageBox, chosen by setting ZK3_HEADLESS to 1. That path writes
 * "[caption] text" and a newline to stderr and to the log, and it answers Ok for both button sets
 * tried. formatHeadlessMessage builds that line in a bounded buffer. cp1252ToUtf8 turns code-page
 * bytes into UTF-8 before the text is written.
 */
#include "platform/MessageBox.h"
#include "platform/CodePage.h"

#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform;
using platformtest::LogCapture;
using platformtest::ScopedEnv;

TEST(MessageBox, headless_box_writes_caption_and_text_and_takes_the_default_answer) {
    ScopedEnv headless("ZK3_HEADLESS", "1");
    struct Case {
        MessageBoxButtons buttons;
        MessageBoxIcon icon;
    };
    for (Case c : {Case{MessageBoxButtons::Ok, MessageBoxIcon::Error},
                   Case{MessageBoxButtons::OkCancel, MessageBoxIcon::None}}) {
        // The capture collects log lines, so the test can check that each box adds exactly one.
        LogCapture log;
        testing::internal::CaptureStderr();
        MessageBoxAnswer answer =
            showMessageBox(nullptr, "Could not open game data!", "Shutting down...", c.icon, c.buttons);
        std::string err = testing::internal::GetCapturedStderr();
        // OkCancel also answers Ok, because the headless path takes the default answer.
        EXPECT_EQ(answer, MessageBoxAnswer::Ok);
        EXPECT_EQ(err, "[Shutting down...] Could not open game data!\n");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0], "[Shutting down...] Could not open game data!\n");
    }
}

TEST(MessageBox, headless_form_copes_with_missing_and_overlong_texts) {
    char out[32];
    // A null caption and null text both become empty, giving "[] ".
    formatHeadlessMessage(out, sizeof out, nullptr, nullptr);
    EXPECT_STREQ(out, "[] ");
    formatHeadlessMessage(out, sizeof out, "Please report '/tmp/crash.log' to our hotline.", "Unhandled Exception");
    // The overlong text is cut to fill the 32-byte buffer, 31 characters plus the terminator, and
    // it keeps the start of the line.
    EXPECT_EQ(std::strlen(out), sizeof out - 1);
    EXPECT_EQ(std::string(out).rfind("[Unhandled Exception] Please", 0), 0u);

    ScopedEnv headless("ZK3_HEADLESS", "1");
    std::string huge(5000, 'x');
    testing::internal::CaptureStderr();
    // With a null caption, the 5000-character text is still written from its start and ends with a
    // newline.
    EXPECT_EQ(showMessageBox(nullptr, huge.c_str(), nullptr), MessageBoxAnswer::Ok);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("[] xxx", 0), 0u);
    EXPECT_EQ(err.back(), '\n');
}

TEST(MessageBox, code_page_texts_are_shown_as_utf8) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Each case pairs a code-page input with its expected UTF-8 output. Plain ASCII passes through
    // unchanged.
    for (Case c : {Case{"gen\xFCgend", "gen\xC3\xBCgend"}, Case{"\x80 5", "\xE2\x82\xAC 5"},
                   Case{"a\x81", "a\xEF\xBF\xBD"}, Case{"plain", "plain"}}) {
        char out[32];
        cp1252ToUtf8(c.in, out, sizeof out);
        EXPECT_STREQ(out, c.out) << c.in;
    }
    // A character that does not fit whole is left out, never cut in half.
    char small[4];
    // "ab" and the terminator take 3 of the 4 bytes. The last character needs 2 bytes in UTF-8, so
    // it is left out.
    cp1252ToUtf8("ab\xFC", small, sizeof small);
    EXPECT_STREQ(small, "ab");

    ScopedEnv headless("ZK3_HEADLESS", "1");
    testing::internal::CaptureStderr();
    showMessageBox(nullptr, "Es ist nicht gen\xFCgend Speicher vorhanden!", "Fehler");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Fehler] Es ist nicht gen\xC3\xBCgend Speicher vorhanden!\n");
}
