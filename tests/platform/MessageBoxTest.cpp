#include "platform/MessageBox.h"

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
        LogCapture log;
        testing::internal::CaptureStderr();
        MessageBoxAnswer answer =
            showMessageBox(nullptr, "Could not open game data!", "Shutting down...", c.icon, c.buttons);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, MessageBoxAnswer::Ok);
        EXPECT_EQ(err, "[Shutting down...] Could not open game data!\n");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0], "[Shutting down...] Could not open game data!\n");
    }
}

TEST(MessageBox, headless_form_copes_with_missing_and_overlong_texts) {
    char out[32];
    formatHeadlessMessage(out, sizeof out, nullptr, nullptr);
    EXPECT_STREQ(out, "[] ");
    formatHeadlessMessage(out, sizeof out, "Please report '/tmp/crash.log' to our hotline.", "Unhandled Exception");
    EXPECT_EQ(std::strlen(out), sizeof out - 1);
    EXPECT_EQ(std::string(out).rfind("[Unhandled Exception] Please", 0), 0u);

    ScopedEnv headless("ZK3_HEADLESS", "1");
    std::string huge(5000, 'x');
    testing::internal::CaptureStderr();
    EXPECT_EQ(showMessageBox(nullptr, huge.c_str(), nullptr), MessageBoxAnswer::Ok);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("[] xxx", 0), 0u);
    EXPECT_EQ(err.back(), '\n');
}
