// Goal commands typed into the real editor on the sample data.
#include "EditorProcess.h"

#include <gtest/gtest.h>

TEST(EditorRun, goal_commands_answer_on_the_sample_session)
{
    EditorRun editor;
    editor.writeRegistry("", editor.mainDataPaths().c_str());
    // The console lines print the five calls' answers on one line and then quit; the run must end
    // with status 0, or its standard error is shown.
    ASSERT_EQ(editor.run("ZK3_HEADLESS=1 ZK3_CONSOLE_LINES='print(destroyRobberFortress(),diplomatic-state(12,3),"
                         "count-buildings(4),was-unit-destroyed(4026531841),kill-all-units-of-type(12,NoSuchTypeName))"
                         "quit()' "),
              0)
        << editor.errorOutput();
    const std::string output = editor.errorOutput();
    // One answer per call in call order, each followed by a space, so the last call, with an
    // unknown type name, answers 0.
    const size_t shown = output.find("[Console Print] 1 war 0 1 0 \n");
    ASSERT_NE(shown, std::string::npos) << output;
    // The search starts at the printed line, so the memory summary must come after it and report
    // no blocks.
    EXPECT_NE(output.find("Total: 0 blocks with 0 bytes; 0 blocks are unowned.", shown), std::string::npos) << output;
    EXPECT_EQ(output.find("Unfreed"), std::string::npos) << output;
}
