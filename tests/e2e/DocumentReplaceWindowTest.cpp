// The real editor in a window on a copy of the sample mission: a hut placed,
// then Open mission, Open map, New map or the random map's Generate asks
// before the changed document gives way; Cancel keeps it (the same step asks
// again), OK replaces it, and the new, unchanged document is replaced at once.
// A PNG of every step stays in the build folder under replace-screens/.
#include "EditorWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace {

enum class Replace { OpenMission, OpenMap, NewMap, Generate };

struct Replacement {
    const char* what;
    Replace how;
};

void PrintTo(const Replacement& r, std::ostream* out) { *out << r.what; }

// Screen places at 1024 x 768, as the other window runs use them. The box of a
// question (300 x 175 in the middle) has OK at its lower left and Cancel at
// its lower right; the file chooser has a darker panel. The generator opens
// at 100, 100; the new map dialog's Create stands at its lower right.
constexpr int QuestionOk[] = {428, 413};
constexpr int QuestionCancel[] = {626, 413};
constexpr int ChooserFirstRow[] = {430, 371};
constexpr int ChooserOk[] = {426, 481};
constexpr int OptionsLoadButton[] = {575, 532};
constexpr int MapTitle[] = {279, 17};
constexpr int RandomMapRow[] = {329, 74};
constexpr int Size64Row[] = {148, 177};
constexpr int GenerateButton[] = {324, 185};
constexpr int CloseGeneratorButton[] = {324, 245};
constexpr int NewMapCreate[] = {601, 508};
const char* const PanelBody = "#313431";
const char* const PanelTitle = "#737573";
const char* const ButtonGreen = "#205420";
const char* const ChooserBody = "#202020";
const char* const TitleBar = "#525452";

struct DocumentReplaceWindow : EditorWindowRun, testing::WithParamInterface<Replacement> {
    void at(const int (&place)[2], double settle = 1.0) { click(place[0], place[1], settle); }
    bool questionShown() const
    {
        return pixelIs(380, 455, PanelBody) && pixelIs(500, 305, PanelTitle) && pixelIs(410, 406, ButtonGreen);
    }
    bool chooserShown() const { return pixelIs(380, 455, ChooserBody) && pixelIs(500, 305, TitleBar); }
    // What shows that the document was replaced, counted in the editor's output.
    std::string replacedLine() const
    {
        return GetParam().how == Replace::OpenMission || GetParam().how == Replace::OpenMap ? "LOADING MAP SUCCEEDED"
                                                                                             : "Gesetzte Resourcen";
    }

    std::string lastLines() const
    {
        const std::string all = log();
        return all.substr(all.size() > 4000 ? all.size() - 4000 : 0);
    }
    // The menu entry, or the generator's Generate: up to where the question comes.
    void begin(const std::string& name)
    {
        switch (GetParam().how) {
        case Replace::OpenMission:
            click(59, 17, 0.6);
            click(109, 94, 1.5);
            break;
        case Replace::OpenMap:
            click(59, 17, 0.6);
            click(109, 74, 1.5);
            break;
        case Replace::NewMap:
            click(59, 17, 0.6);
            click(109, 54, 1.5);
            break;
        case Replace::Generate:
            at(MapTitle);
            at(RandomMapRow, 1.5);
            at(Size64Row);
            shot(name + "-generator");
            at(GenerateButton, 1.5);
            break;
        }
    }
    // True once the question shows, photographed.
    bool asked(const std::string& name)
    {
        // A button under the pointer glows and would hide the green of OK.
        xdo("mousemove 950 60", 0.5);
        const bool shown = waitUntil([this] { return questionShown(); }, 20, std::chrono::milliseconds(300));
        shot(name + (shown ? "-question" : "-no-question"));
        return shown;
    }
    // From after the question (or the step itself, for an unchanged document)
    // to the new document; `kindQuestion`: leaving the mission for a map asks
    // first; `before`: the replacements counted before the step.
    void finish(const std::string& name, bool kindQuestion, int before)
    {
        switch (GetParam().how) {
        case Replace::OpenMission:
        case Replace::OpenMap:
            if (kindQuestion) {
                ASSERT_TRUE(asked(name + "-kind")) << "no question before the mission becomes a map";
                at(QuestionOk, 1.5);
            }
            ASSERT_TRUE(waitUntil([this] { return chooserShown(); }, 20, std::chrono::milliseconds(300)))
                << name << ": no file chooser";
            shot(name + "-chooser");
            at(ChooserFirstRow);
            at(ChooserOk, 1.5);
            shot(name + "-load-page");
            at(OptionsLoadButton, 0.5);
            break;
        case Replace::NewMap:
            ASSERT_TRUE(waitForPixel(500, 250, TitleBar)) << name << ": no new map dialog";
            shot(name + "-new-map");
            at(NewMapCreate, 1.5);
            ASSERT_TRUE(asked(name + "-new-map")) << "the new map dialog's own question";
            at(QuestionOk, 0.5);
            break;
        case Replace::Generate:
            break;
        }
        ASSERT_TRUE(waitForLog(replacedLine(), 90, before + 1)) << name << "\n" << lastLines();
        ASSERT_TRUE(waitForPixel(MenuSlotX, MenuSlotY, MenuSlotGrey)) << "no menu bar after " << name;
        if (GetParam().how == Replace::Generate)
            at(CloseGeneratorButton);
        shot(name + "-replaced");
    }
};

TEST_P(DocumentReplaceWindow, a_changed_document_is_replaced_only_after_ok_an_unchanged_one_at_once)
{
    const std::string folder = std::string("replace-screens/") + GetParam().what;
    std::filesystem::remove_all(std::string(ZK3_BINARY_DIR) + "/" + folder);
    useScreens(folder);
    copySampleMission();
    std::filesystem::copy_file(std::string(ZK3_BINARY_DIR) + "/data/samplemap.ca", run.path("maps") + "/samplemap.ca",
                               std::filesystem::copy_options::overwrite_existing);
    startEditor();
    ASSERT_FALSE(HasFatalFailure());
    const std::string replaced = replacedLine();
    const int atStart = logCount(replaced);

    // A hut on the sample's grass, two steps out, as the placing run puts it.
    click(683, 54);
    click(683, 54);
    click(502, 82);
    click(128, 146);
    click(960, 700);
    xdo("click 3", 1.0);
    xdo("mousemove 950 60", 1.5);
    shot("hut-placed");

    // Cancel: nothing is replaced, and the document is still the changed one,
    // since the same step asks again.
    begin("cancelled");
    ASSERT_TRUE(asked("cancelled")) << lastLines();
    at(QuestionCancel, 1.5);
    shot("cancelled-answered");
    EXPECT_FALSE(questionShown());
    EXPECT_FALSE(chooserShown());
    if (GetParam().how == Replace::Generate) {
        EXPECT_TRUE(pixelIs(200, 110, TitleBar)) << "the generator stays open";
        at(CloseGeneratorButton);
    } else {
        EXPECT_FALSE(pixelIs(500, 250, TitleBar)) << "no dialog after Cancel";
    }
    EXPECT_EQ(logCount(replaced), atStart) << log().substr(0, 3000);

    begin("confirmed");
    ASSERT_TRUE(asked("confirmed")) << "Cancel did not keep the changed document";
    at(QuestionOk, 1.5);
    finish("confirmed", GetParam().how == Replace::OpenMap, atStart);
    ASSERT_FALSE(HasFatalFailure());

    // Just loaded, made or generated: replaced with no question.
    begin("unchanged");
    finish("unchanged", false, atStart + 1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(logCount(replaced), atStart + 2);
}

INSTANTIATE_TEST_SUITE_P(Replace, DocumentReplaceWindow,
                         testing::Values(Replacement{"open_mission", Replace::OpenMission},
                                         Replacement{"open_map", Replace::OpenMap},
                                         Replacement{"new_map", Replace::NewMap},
                                         Replacement{"generate", Replace::Generate}),
                         [](const testing::TestParamInfo<Replacement>& info) { return std::string(info.param.what); });

} // namespace
