/*
 * Tests the input recorder. While inputRecording is off, pointer events leave recordedEvents empty
 * and the hints blank. startInputRecording turns recording on, clears earlier records and shows a
 * notice. loadRecordedEvents appends records parsed from a text script. TearDown turns recording
 * off and clears the shared list.
 */
#include "ProbeView.h"

#include "game/ui/InputRecorder.h"

#include "fixtures/MountedFolder.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

namespace {

using Records = std::list<RecordedEvent>;

class Recorder : public testing::Test {
protected:
    void TearDown() override
    {
        inputRecording = false;
        recordedEvents.clear();
    }
};

TEST_F(Recorder, while_off_nothing_is_recorded_and_the_hint_only_hides)
{
    WithGameState env;
    CallLog log;
    IGViewEnvironment root({0, 0, 100, 100});
    new ProbeView(log, "b", 7, &root, {0, 0, 10, 10});
    root.postMove({1, 1});
    root.postPress(platform::keys::MouseLeft);
    root.postWheel(120);
    EXPECT_TRUE(recordedEvents.empty());
    for (auto& h : env.state.hints)
        EXPECT_EQ(h.text, "");
}

TEST_F(Recorder, presses_releases_and_wheel_turns_record_the_id_path_and_show_the_notice)
{
    WithGameState env;
    CallLog log;
    IGViewEnvironment root({0, 0, 100, 100});
    auto* dialog = new ProbeView(log, "dialog", 3, &root, {10, 10, 50, 50});
    new ProbeView(log, "button", 7, dialog, {0, 0, 10, 10});
    startInputRecording();
    root.postMove({12, 12});
    root.postPress(platform::keys::MouseLeft);
    root.postRelease(platform::keys::MouseLeft);
    root.postWheel(-120);
    root.postMove({90, 90});
    root.postPress(platform::keys::MouseRight);
    // A record holds the event kind, a key or wheel value, and then the ids of the views under the
    // pointer from outer to inner. The right press at (90, 90) hits no view.
    EXPECT_EQ(recordedEvents, (Records{{1, 256, 3, 7}, {2, 256, 3, 7}, {3, -120, 3, 7}, {1, 257}}));
    ASSERT_FALSE(env.state.hints.empty());
    EXPECT_EQ(env.state.hints.back().text, "CBT RECORD");
    EXPECT_EQ(env.state.hints.back().at.x, 0);
    startInputRecording();
    EXPECT_TRUE(recordedEvents.empty());
}

TEST_F(Recorder, scripts_read_one_record_per_event_line_until_end)
{
    MountedFolder data;
    std::string longLine = "press " + std::string(130, '1');
    data.write("script.txt", "  press 256 3 7\n\nwheel\t-120\nclick 5\nrelease 4294967297\n" + longLine +
                                 "\nend\npress 1\n");
    // out starts with one record to show that loading appends to it.
    Records out{{9}};
    loadRecordedEvents(out, "script.txt");
    // The long line is cut after 127 characters; its remainder reads as a word of its own.
    uint32_t cut = 0;
    for (int i = 0; i < 121; ++i)
        cut = cut * 10u + 1u;
    // Blank lines are skipped, "wheel\t-120" reads as -2880, an unknown word gives kind 0,
    // 4294967297 wraps to 1, and nothing after end is read.
    EXPECT_EQ(out, (Records{{9}, {1, 256, 3, 7}, {3, -2880}, {0, 5}, {2, 1}, {1, int32_t(cut)}, {0}}));
    Records none;
    loadRecordedEvents(none, "missing.txt");
    EXPECT_TRUE(none.empty());
}

} // namespace
