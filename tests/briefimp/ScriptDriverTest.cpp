// The program run as a child process on a script, on a copy of the sample
// mission; its preview dumps are checked at chosen pixels.
#include "BriefimpTestSupport.h"
#include "briefimp/ScriptDriver.h"
#include "fixtures/SmallFolder.h"

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

using namespace brieftest;

namespace {

// Each test gets a fresh folder with a copy of the sample mission under missions/ and a registry
// file whose path.missions points there; the background is loaded in this process to work out
// expected preview pixels.
class ScriptRun : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(folder.path() / "missions");
        mission = folder.file("missions/sample.ca");
        std::filesystem::copy_file(sampleMission(), mission);
        TempFolder::write(folder.file("registry.ini"), "[Software\\Trovik\\ZK3Addon]\n@class=DATA\npath.missions=text:" +
                                                           folder.file("missions") + "\n");
        ASSERT_EQ(background.loadTga(backgroundPicture().c_str()), 1);
    }

    // Runs the script; the exit code, with stdout and stderr kept.
    int run(const std::string& script)
    {
        TempFolder::write(folder.file("script.txt"), script);
        // Headless, this registry file, leak-checker suppressions and a 60-second timeout; both
        // output files are read back after each run, so out and err hold only the latest run.
        std::string command = "env ZK3_HEADLESS=1 ZK3_REGISTRY='" + folder.file("registry.ini") + "' LSAN_OPTIONS='suppressions=" +
                              ZK3_SOURCE_DIR + "/tests/sanitizer.supp:print_suppressions=0' timeout 60 '" + briefimpProgram() +
                              "' --script '" + folder.file("script.txt") + "' >'" + folder.file("out") + "' 2>'" +
                              folder.file("err") + "'";
        int status = std::system(command.c_str());
        out = TempFolder::read(folder.file("out"));
        err = TempFolder::read(folder.file("err"));
        // -1 when system fails or the child did not exit normally, as on a signal.
        return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    BriefImage& dump(BriefImage& image, const std::string& name)
    {
        // EXPECT rather than ASSERT: a missing dump is reported and the test goes on.
        EXPECT_EQ(image.loadTga(folder.file(name).c_str()), 1) << name;
        return image;
    }
    // The preview pixel for a working-image pixel over the background.
    uint32_t over(uint32_t pixel, int x, int y)
    {
        // Repeats the preview compositing for a single pixel on 1 x 1 images.
        BriefImage canvas, working;
        EXPECT_TRUE(canvas.create(0, 0, 1, 1));
        EXPECT_TRUE(working.create(0, 0, 1, 1));
        canvas.setPixel(0, 0, background.pixel(x, y));
        working.setPixel(0, 0, pixel);
        canvas.blendOver(working, 0, 0);
        return canvas.pixel(0, 0);
    }

    TempFolder folder;
    std::string mission;
    std::string out, err;
    BriefImage background;
};

TEST_F(ScriptRun, import_save_restart_and_delete)
{
    BriefImage picture;
    ASSERT_EQ(picture.loadTga(samplePicture("briefing.tga").c_str()), 1);
    // The 240 x 180 picture sits at (94, 104); two pixels of it and one outside.
    const int px = 214, py = 194, ex = 94 + 40, ey = 104 + 90;
    // What the two slider 40 lines do: alpha + 80, capped at 255, while alpha 0 leaves the pixel
    // 0.
    auto raised = [&](uint32_t p) {
        uint32_t a = p >> 24;
        return a ? (p & 0xFFFFFF) | std::min<uint32_t>(a + 80, 255) << 24 : 0;
    };
    uint32_t centre = raised(picture.pixel(px - 94, py - 104));
    uint32_t edge = raised(picture.pixel(ex - 94, ey - 104));
    // The edge pixel stays below 255 after raising, so partial blending is checked.
    ASSERT_NE(edge >> 24, 255u);  // a soft pixel

    // p0 comes before open, so it shows the background alone. The save after quit never runs: err
    // carries a single Saved line.
    ASSERT_EQ(run("preview " + folder.file("p0.tga") + "\nopen " + samplePicture("briefing.tga") +
                  "\nslider 40\nslider 40\npreview " + folder.file("p1.tga") + "\nsave\nquit\nsave\n"),
              0) << err;
    // The one listed row: the mission's title and file name, tab separated.
    EXPECT_EQ(out, "row 0: Sample mission\tsample.ca\n");
    EXPECT_EQ(err, "[Hearthvale] Saved " + mission + "\n");
    BriefImage p0, p1;
    EXPECT_EQ(dump(p0, "p0.tga").pixel(px, py), background.pixel(px, py));
    EXPECT_EQ(dump(p1, "p1.tga").pixel(px, py), over(centre, px, py));
    EXPECT_EQ(p1.pixel(ex, ey), over(edge, ex, ey));
    EXPECT_EQ(p1.pixel(5, 5), background.pixel(5, 5));
    EXPECT_EQ(readEntry(mission, imageTag, "noway").size(), 332148u);

    // A new run shows the stored picture, then Delete clears it.
    ASSERT_EQ(run("preview " + folder.file("p2.tga") + "\ndelete\npreview " + folder.file("p3.tga") + "\n"), 0) << err;
    BriefImage p2, p3;
    // The entry keeps four bits a channel, so the expected pixels take the same round trip before
    // blending.
    EXPECT_EQ(dump(p2, "p2.tga").pixel(px, py), over(fromEntryPixel(toEntryPixel(centre)), px, py));
    EXPECT_EQ(p2.pixel(ex, ey), over(fromEntryPixel(toEntryPixel(edge)), ex, ey));
    EXPECT_EQ(dump(p3, "p3.tga").pixel(px, py), background.pixel(px, py));
    // Only the second run's output; the path follows "from" with no space.
    EXPECT_EQ(err, "[Hearthvale] Cleared image from" + mission + "\n");
    EXPECT_EQ(readEntry(mission, imageTag, "noway"), "<none>");
}

TEST_F(ScriptRun, a_dropped_bitmap_and_a_bad_picture)
{
    // The missing picture fails the run, after its last action.
    ASSERT_EQ(run("drop " + samplePicture("briefing.bmp") + "\npreview " + folder.file("p.tga") + "\nopen " +
                  folder.file("none.tga") + "\npreview " + folder.file("q.tga") + "\n"),
              ScriptFailed) << err;
    BriefImage p, q;
    // The 150 x 120 bitmap's centre is opaque; its black corners stay clear.
    EXPECT_EQ(dump(p, "p.tga").pixel(214, 194) >> 24, 255u);
    // The 150 x 120 bitmap starts at ((428 - 150) / 2, (388 - 120) / 2) = (139, 134), so (140,
    // 135) is its pixel (1, 1), in a black corner.
    EXPECT_EQ(p.pixel(140, 135), background.pixel(140, 135));
    // After the failed open the working image is clear, so q shows only the background.
    EXPECT_EQ(dump(q, "q.tga").pixel(214, 194), background.pixel(214, 194));
    EXPECT_EQ(err, "[Hearthvale]  couldn't load File:" + folder.file("none.tga") + " (error)\n");
}

TEST_F(ScriptRun, a_bad_line_stops_the_script_with_its_number)
{
    EXPECT_EQ(run("select 0\nslider x\nsave\n"), ScriptUsageError);
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    EXPECT_EQ(readEntry(mission, imageTag, "noway"), "<none>");
}

TEST_F(ScriptRun, a_row_that_is_not_there_fails_the_run_with_one_line)
{
    // Row 7 does not exist: the run ends with ScriptFailed and err holds exactly one line.
    EXPECT_EQ(run("select 7\npreview " + folder.file("p.tga") + "\n"), ScriptFailed);
    EXPECT_EQ(err, "briefimp: line 1: there is no row 7\n");
    EXPECT_TRUE(std::filesystem::exists(folder.file("p.tga"))) << "the actions after it still run";
    EXPECT_EQ(run("select 0\n"), 0) << err;
}

// A preview the disk cannot hold: the run fails with the line, and an
// earlier preview of that name keeps its bytes beside no part file.
TEST_F(ScriptRun, a_preview_the_disk_cannot_hold_fails_the_run_and_keeps_the_earlier_one)
{
    TempFolder::write(folder.file("p.tga"), "earlier preview");
    SmallFolder full(folder.path() / "full", folder.path() / "p.tga", SmallFolder::Full);
    if (!full.usable)
        GTEST_SKIP() << "no way to fill a disk here";
    // The names before the run, to show afterwards that no extra file was left.
    const std::vector<std::string> names = full.names();
    const std::string target = (full.path / "p.tga").string();
    EXPECT_EQ(run("preview " + target + "\n"), ScriptFailed);
    EXPECT_EQ(err, "briefimp: line 1: cannot write " + target + "\n");
    const std::string kept = TempFolder::read(target);
    EXPECT_TRUE(kept == "earlier preview") << "a file of " << kept.size() << " bytes";
    EXPECT_EQ(full.names(), names);
}

TEST_F(ScriptRun, help_asked_for_is_no_error_and_a_command_line_it_does_not_understand_is)
{
    // Asked-for help goes to standard output; a usage error to standard error.
    const struct {
        const char* arguments;
        int exitCode;
        bool usageOnOutput;
    } cases[] = {
        {" --help", 0, true},
        {" -h", 0, true},
        {" --scrpit x", ScriptUsageError, false},
        {" --script", ScriptUsageError, false},
        {" --help x", ScriptUsageError, false},
    };
    // --help and -h print usage to stdout and exit 0; a misspelt option, --script without a file
    // and --help with an extra word print it to stderr and exit with ScriptUsageError. The other
    // stream must stay empty.
    for (const auto& c : cases) {
        const int status = std::system(("env ZK3_HEADLESS=1 timeout 60 '" + briefimpProgram() + "'" + c.arguments + " >'" +
                                        folder.file("out") + "' 2>'" + folder.file("err") + "'").c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.arguments;
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.arguments;
        const std::string usage = "usage: briefimp";
        const std::string shown = TempFolder::read(folder.file(c.usageOnOutput ? "out" : "err"));
        const std::string other = TempFolder::read(folder.file(c.usageOnOutput ? "err" : "out"));
        // rfind(usage, 0) == 0 holds only when the stream starts with the usage text.
        EXPECT_EQ(shown.rfind(usage, 0), 0u) << c.arguments << ": " << shown;
        EXPECT_EQ(other, "") << c.arguments;
    }
    // With the script gone, --script names a file that cannot be read.
    std::filesystem::remove(folder.file("script.txt"));
    const int status = std::system(("env ZK3_HEADLESS=1 timeout 60 '" + briefimpProgram() + "' --script '" +
                                    folder.file("script.txt") + "' 2>/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), ScriptUsageError) << "an unreadable script";
}

TEST_F(ScriptRun, an_unusable_missions_value_lists_nothing)
{
    TempFolder::write(folder.file("registry.ini"), "[Software\\Trovik\\ZK3Addon]\n@class=DATA\npath.missions=text:" +
                                                       folder.file("missions") + "/" + std::string(260, 'x') + "\n");
    // The run still exits 0, but lists no rows, names path.missions in err and saves nothing.
    EXPECT_EQ(run("save\n"), 0);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("path.missions"), std::string::npos) << err;
    EXPECT_EQ(err.find("Saved"), std::string::npos) << err;
}

TEST_F(ScriptRun, a_picture_in_folders_with_non_ascii_names_opens)
{
    // Folder names made of multi-byte UTF-8 sequences; the picture must still open and change the
    // preview at (214, 194).
    const std::filesystem::path folders = folder.path() / "M\xC3\xBCller" / "\xCE\xA9mega";
    std::filesystem::create_directories(folders);
    std::filesystem::copy_file(samplePicture("briefing.tga"), folders / "briefing.tga");
    ASSERT_EQ(run("open " + (folders / "briefing.tga").string() + "\npreview " + folder.file("p.tga") + "\n"), 0) << err;
    BriefImage p;
    EXPECT_NE(dump(p, "p.tga").pixel(214, 194), background.pixel(214, 194)) << err;
}

} // namespace
