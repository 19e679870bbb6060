// Every packed dialog description, loaded as the editor loads it: no control
// covers another unless it is the picture or group that holds it, every
// caption fits its rectangle in its own font, a one-line field holds its
// letters whole, and a check box's mark leaves its caption free. The tool panels, which add controls in code, likewise.
// The goal editor's drop lists, whose rows come from the data, show every
// row whole.
#include "fixtures/PackedSampleData.h"
#include "DataFiles.h"
#include "fixtures/StartedEditor.h"
#include "game/dialogs/GoalPicks.h"
#include "game/dialogs/ChoiceList.h"
#include "game/dialogs/CmpDlgGoalEdit.h"
#include "game/dialogs/DialogLoader.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/tools/altitude/AltitudeSettings.h"
#include "game/editor/tools/building/CBuildingPlacer.h"
#include "game/editor/tools/eraser/EraserSettings.h"
#include "game/editor/tools/resource/ResourcePlacer.h"
#include "game/editor/tools/road/RoadPlaceSettings.h"
#include "game/editor/tools/robber/RobberPlacer.h"
#include "game/editor/tools/terrain/EIGTerrain.h"
#include "game/editor/tools/unit/UnitPlacer.h"
#include "game/savegame/MapHeader.h"
#include "game/state/IGPlayEnvironment.h"
#include "game/state/MapFiles.h"
#include "game/ui/IGComboBox.h"
#include "game/ui/IGListBox.h"
#include "game/ui/BitMapFont.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGStaticText.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/PaintFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

using datatest::overlaps;

bool contains(const Rect& outer, const Rect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// A picture or a bare group: the controls inside it are meant to lie on it.
bool holdsOthers(IGViewBase* view)
{
    return dynamic_cast<IGImage*>(view) || typeid(*view) == typeid(IGCaptionView);
}

std::vector<std::string> packedDescriptions()
{
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(ZK3_BINARY_DIR) / "data" / "stage" / "none"))
        if (entry.path().extension() == ".dlg")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int measured = 0;  // captions measured in a loaded font with some width

Point<int> textSize(const std::string& text, BitMapFont* font)
{
    Point<int> size{0, 0};
    measureText(text.c_str(), int32_t(text.size()), font, size);
    measured += size.x > 0;
    return size;
}

// A control and its rectangle in the dialog's own coordinates.
struct Placed {
    IGViewBase* view;
    Rect rect;
};

std::string where(IGViewBase* view, const Rect& r)
{
    std::string caption;
    if (auto* c = dynamic_cast<IGCaptionView*>(view))
        caption = " \"" + c->caption + "\"";
    return "control " + std::to_string(view->id) + caption + " at " + std::to_string(r.x) + "," +
           std::to_string(r.y) + " " + std::to_string(r.width) + "x" + std::to_string(r.height);
}

// Where a control draws: a caption drawn from the left ends with its last
// letter, however wide its rectangle (an empty text is filled later: all of
// its rectangle counts); a button with a picture and no caption shows the
// picture alone.
Rect shownRect(IGViewBase* view, const Rect& r)
{
    Rect shown = r;
    auto* text = dynamic_cast<IGStaticText*>(view);
    if (text && text->horizontalAlignment == 0 && !text->caption.empty()) {
        Point<int> size{0, 0};
        measureText(text->caption.c_str(), int32_t(text->caption.size()), text->font, size);
        shown.width = std::min(r.width, size.x);
    }
    auto* button = dynamic_cast<IGCoolButton*>(view);
    SurfaceDesc picture;
    if (button && button->caption.empty() && button->standardPicture && button->standardPicture->getInfo(picture))
        shown = Rect{r.x + button->standardPictureOffset.x, r.y + button->standardPictureOffset.y, picture.width,
                     picture.height};
    return shown;
}

// The rows of a one-line text that hold ink, from the top of its line: a
// glyph's cell may have blank rows above and below the letters.
std::pair<int, int> inkRows(const std::string& text, BitMapFont* font)
{
    int first = INT32_MAX, last = -1;
    for (unsigned char c : text) {
        const MapEntry* glyph = font ? font->getMapEntry(c) : nullptr;
        const PermanentImage* page = glyph ? font->getPage(glyph->page) : nullptr;
        if (!page || !page->desc.pixels)
            continue;
        const auto* pixels = static_cast<const uint16_t*>(page->desc.pixels);
        const int stride = page->desc.pitch / 2;
        for (int y = 0; y < glyph->source.height; ++y)
            for (int x = 0; x < glyph->source.width; ++x)
                if (pixels[(glyph->source.y + y) * stride + glyph->source.x + x] & 0xF000) {
                    first = std::min(first, y);
                    last = std::max(last, y);
                }
    }
    return {first, last};
}

// The controls of one dialog: none covers another unless it holds it, and
// every caption fits its rectangle in its own font.
void checkControls(const std::vector<Placed>& controls, const std::string& name)
{
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            IGViewBase* a = controls[i].view;
            IGViewBase* b = controls[j].view;
            const Rect ra = shownRect(a, controls[i].rect);
            const Rect rb = shownRect(b, controls[j].rect);
            if (!overlaps(ra, rb))
                continue;
            if ((holdsOthers(a) && contains(ra, rb)) || (holdsOthers(b) && contains(rb, ra)))
                continue;
            // The save page and the settings page share one description; each
            // shows one of its two closing buttons, laid on the same place.
            auto* ca = dynamic_cast<IGCaptionView*>(a);
            auto* cb = dynamic_cast<IGCaptionView*>(b);
            if (name == "eigknighttemplate.dlg" && ca && cb && ra == rb && ca->caption == cb->caption)
                continue;
            ADD_FAILURE() << where(a, ra) << " overlaps " << where(b, rb);
        }
    for (const auto& [view, r] : controls) {
        if (auto* text = dynamic_cast<IGStaticText*>(view)) {
            const Point<int> size = textSize(text->caption, text->font);
            EXPECT_LE(size.x, r.width) << where(view, r) << " is cut at the right";
            if (size.y <= r.height || text->caption.find('\n') != std::string::npos) {
                EXPECT_LE(size.y, r.height) << where(view, r) << " is cut at the bottom";
                continue;
            }
            // A line taller than its rectangle is cut only where its letters are.
            const int top = text->verticalAlignment == 1 ? (r.height - size.y) >> 1
                            : text->verticalAlignment == 2 ? r.height - size.y
                                                           : 0;
            const auto [first, last] = inkRows(text->caption, text->font);
            EXPECT_LE(0, top + first) << where(view, r) << " is cut at the top";
            EXPECT_LT(top + last, r.height) << where(view, r) << " is cut at the bottom";
        } else if (auto* edit = dynamic_cast<IGEdit*>(view); edit && r.height < edit->topMargin + 2 * edit->lineHeight) {
            // A field with room for one line draws it from its top margin:
            // the letters that reach below the line must end inside it.
            const auto [first, last] = inkRows("Wgjpqy", edit->font);
            EXPECT_LT(edit->topMargin + last, r.height) << where(view, r) << ": its letters are cut at the bottom";
        } else if (auto* button = dynamic_cast<IGCoolButton*>(view)) {
            const Point<int> size = textSize(button->caption, button->font);
            const int box = r.height;
            // A check box draws its caption right of a square box as tall as the button.
            const int needed = button->toggle && !button->caption.empty() ? box + 2 + size.x : size.x;
            EXPECT_LE(needed, r.width) << where(view, r) << " is cut at the right";
            EXPECT_LE(size.y, r.height) << where(view, r) << " is cut at the bottom";
            SurfaceDesc mark;
            if (button->toggle && button->onOverlayPicture && button->onOverlayPicture->getInfo(mark)) {
                EXPECT_LE(int(mark.width), box + 2) << where(view, r) << ": its mark covers the caption";
                EXPECT_LE(int(mark.height), box) << where(view, r) << ": its mark is taller than the box";
            }
        }
    }
}

TEST(DialogLayoutData, no_control_covers_another_and_every_caption_fits_in_its_font)
{
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    const std::vector<std::string> names = packedDescriptions();
    ASSERT_GE(names.size(), 20u);
    IGViewEnvironment root{{0, 0, 1024, 768}};
    const Rect area{0, 0, 1024, 768};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        IGAlphaImage* dialog = loadDialog(name, &root, &area);
        ASSERT_NE(dialog, nullptr);
        std::vector<Placed> controls;
        for (IGViewBase* child = dialog->firstChild; child; child = child->next)
            controls.push_back({child, child->rect});
        checkControls(controls, name);
        delete dialog;
    }
    EXPECT_GT(measured, 50) << "the descriptions' fonts were not loaded";
    flushFonts();
}

// The started editor on the packed sample mission, on a 1024 x 768 screen.
struct OnSampleMission : StartedEditorState {
    void SetUp() override
    {
        StartedEditorState::SetUp();
        if (HasFatalFailure())
            return;
        savedScreen = editorScreenRect;
        editorScreenRect = Rect{0, 0, 1024, 768};
        MapHeader header;
        header.version = MapHeader::CurrentVersion;
        const std::string sample = std::string(ZK3_BINARY_DIR) + "/data/sample.ca";
        ASSERT_TRUE(loadZK3Map(sample.c_str(), "sav0", header, "")) << sample;
        ASSERT_GE(state->playerCount, 2);
        ASSERT_FALSE(state->goalParser.definitions.empty());
    }
    void TearDown() override
    {
        editorScreenRect = savedScreen;
        StartedEditorState::TearDown();
    }

    Rect savedScreen;
};

// Every tool panel as the tool bar opens it, with the controls it builds in
// code beside those its description gives: the same checks, and each shown
// control inside the panel below its title bar.
using ToolPanelLayout = OnSampleMission;

TEST_F(ToolPanelLayout, no_control_covers_another_or_the_title_bar_and_every_caption_fits)
{
    ASSERT_NE(editorEnvironment, nullptr);
    const EditorEnvironment& frame = *editorEnvironment;
    const struct {
        EditorToolId tool;
        std::function<EditorDialogBase*()> panel;
    } panels[] = {
        {EditorTool::Ground, [&] { return frame.terrainPanel; }},
        {EditorTool::Eraser, [&] { return frame.eraserPanel; }},
        {EditorTool::Roads, [&] { return frame.roadPanel; }},
        {EditorTool::Heights, [&] { return frame.altitudePanel; }},
        {EditorTool::Resources, [&] { return frame.resourcePanel; }},
        {EditorTool::Buildings, [&] { return frame.buildingPanel; }},
        {EditorTool::Units, [&] { return frame.unitPanel; }},
        {EditorTool::Robbers, [&] { return frame.robberPanel; }},
    };
    for (const auto& p : panels) {
        SCOPED_TRACE(p.tool);
        selectEditorTool(p.tool);
        EditorDialogBase* panel = p.panel();
        ASSERT_NE(panel, nullptr);
        // A description's controls count as the panel's own, where they lie on it.
        std::vector<Placed> controls;
        for (IGViewBase* child = panel->firstChild; child; child = child->next) {
            if (child == panel->titleImage || child == panel->minimizeButton || child == panel->closeButton ||
                !child->visible)
                continue;
            if (dynamic_cast<IGAlphaImage*>(child) && child->firstChild) {
                for (IGViewBase* control = child->firstChild; control; control = control->next)
                    if (control->visible)
                        controls.push_back({control, Rect{child->rect.x + control->rect.x,
                                                          child->rect.y + control->rect.y, control->rect.width,
                                                          control->rect.height}});
                continue;
            }
            controls.push_back({child, child->rect});
        }
        EXPECT_GE(controls.size(), 2u) << "no controls found";
        checkControls(controls, "");
        const Rect body{0, panel->titleHeight, panel->rect.width, panel->rect.height - panel->titleHeight};
        for (const auto& [view, r] : controls)
            EXPECT_TRUE(contains(body, shownRect(view, r)))
                << where(view, r) << " is not inside the panel below its title bar";
    }
    selectEditorTool(EditorTool::Move);
}

// The goal editor on the packed sample mission: every goal type chosen in
// turn, and for each every player or type of its first list, so that each
// list holds every row the data can give it.
struct GoalEditorLists : OnSampleMission {
    void TearDown() override
    {
        delete dialog;
        dialog = nullptr;
        OnSampleMission::TearDown();
    }
    // Every row of every drop list the dialog shows now, laid out as when it
    // opens: the text, one pixel wider where it is the selected row, between
    // the left margin and the slider.
    void checkRows(const std::string& when)
    {
        for (IGViewBase* child = dialog->firstChild; child; child = child->next) {
            auto* box = dynamic_cast<IGComboBox*>(child);
            if (!box || !box->visible || !box->getListBox() || !box->getListBox()->itemStore)
                continue;
            IGListBox* list = box->getListBox();
            list->updateLayout();
            const int room = list->rect.width - list->marginRight - 1 - list->marginLeft;
            for (int32_t i = 0; i < list->itemStore->getItemCount(); ++i) {
                const std::string& text = list->itemStore->getItemText(i);
                // A goal type that compares no value shows its caption's
                // placeholders unfilled; two of them alone take 134 of the 146
                // pixels, so no wording of such a caption fits.
                if (text.find("%PARAM1%") != std::string::npos && text.find("%PARAM2%") != std::string::npos) {
                    unfillable.insert(text);
                    continue;
                }
                Point<int> size{0, 0};
                measureText(text.c_str(), int32_t(text.size()), list->font, size);
                measuredRows += size.x > 0;
                if (size.x + 1 > room && cut.insert(text).second)
                    ADD_FAILURE() << "\"" << text << "\" (" << size.x + 1 << " pixels) is cut in the " << room
                                  << "-pixel list of control " << box->id << " at " << box->rect.x << "," << box->rect.y
                                  << " (" << when << ")";
            }
        }
    }

    CmpDlgGoalEdit* dialog = nullptr;
    std::set<std::string> cut;  // each cut text reported once
    std::set<std::string> unfillable;
    int measuredRows = 0;
};

TEST_F(GoalEditorLists, every_row_of_the_goal_editors_drop_lists_shows_whole)
{
    dialog = new CmpDlgGoalEdit(123, state->getRootView(), Rect{0, 0, 1024, 768}, nullptr, &state->mission);
    checkRows("opened");
    const auto& definitions = state->goalParser.definitions;
    for (size_t type = 0; type < definitions.size(); ++type) {
        pickChoice(dialog->definitionChoices, int32_t(type));
        checkRows(definitions[type].function);
        for (int32_t first = 0; first < dialog->firstArgChoices->keyStore.getItemCount(); ++first) {
            pickChoice(dialog->firstArgChoices, first);
            checkRows(definitions[type].function + " of " + dialog->firstArgChoices->keyStore.getItemText(first));
        }
    }
    EXPECT_GT(measuredRows, 200) << "the lists were not filled or their font not loaded";
    EXPECT_LE(unfillable.size(), 4u) << "more goal types with two unfilled placeholders";
}

} // namespace
