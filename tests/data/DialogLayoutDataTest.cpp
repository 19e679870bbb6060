// Every packed dialog description, loaded as the editor loads it: no control
// covers another unless it is the picture or group that holds it, every
// caption fits its rectangle in its own font, and a check box's mark leaves
// its caption free. The goal editor's drop lists, whose rows come from the
// data, show every row whole.
#include "fixtures/PackedSampleData.h"
#include "DataFiles.h"
#include "fixtures/StartedEditor.h"
#include "game/dialogs/GoalPicks.h"
#include "game/dialogs/ChoiceList.h"
#include "game/dialogs/CmpDlgGoalEdit.h"
#include "game/dialogs/DialogLoader.h"
#include "game/editor/EditorEnvironment.h"
#include "game/savegame/MapHeader.h"
#include "game/state/IGPlayEnvironment.h"
#include "game/state/MapFiles.h"
#include "game/ui/IGComboBox.h"
#include "game/ui/IGListBox.h"
#include "game/ui/BitMapFont.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGStaticText.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/PaintFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <typeinfo>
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

std::string where(IGViewBase* view)
{
    const Rect& r = view->rect;
    std::string caption;
    if (auto* c = dynamic_cast<IGCaptionView*>(view))
        caption = " \"" + c->caption + "\"";
    return "control " + std::to_string(view->id) + caption + " at " + std::to_string(r.x) + "," +
           std::to_string(r.y) + " " + std::to_string(r.width) + "x" + std::to_string(r.height);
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
        std::vector<IGViewBase*> controls;
        for (IGViewBase* child = dialog->firstChild; child; child = child->next)
            controls.push_back(child);
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j) {
                IGViewBase* a = controls[i];
                IGViewBase* b = controls[j];
                if (!overlaps(a->rect, b->rect))
                    continue;
                if ((holdsOthers(a) && contains(a->rect, b->rect)) || (holdsOthers(b) && contains(b->rect, a->rect)))
                    continue;
                // The save page and the settings page share one description; each
                // shows one of its two closing buttons, laid on the same place.
                auto* ca = dynamic_cast<IGCaptionView*>(a);
                auto* cb = dynamic_cast<IGCaptionView*>(b);
                if (name == "eigknighttemplate.dlg" && ca && cb && a->rect == b->rect && ca->caption == cb->caption)
                    continue;
                ADD_FAILURE() << where(a) << " overlaps " << where(b);
            }
        for (IGViewBase* view : controls) {
            if (auto* text = dynamic_cast<IGStaticText*>(view)) {
                const Point<int> size = textSize(text->caption, text->font);
                EXPECT_LE(size.x, view->rect.width) << where(view) << " is cut at the right";
                EXPECT_LE(size.y, view->rect.height) << where(view) << " is cut at the bottom";
            } else if (auto* button = dynamic_cast<IGCoolButton*>(view)) {
                const Point<int> size = textSize(button->caption, button->font);
                const int box = view->rect.height;
                // A check box draws its caption right of a square box as tall as the button.
                const int needed = button->toggle ? box + 2 + size.x : size.x;
                EXPECT_LE(needed, view->rect.width) << where(view) << " is cut at the right";
                EXPECT_LE(size.y, view->rect.height) << where(view) << " is cut at the bottom";
                SurfaceDesc mark;
                if (button->toggle && button->onOverlayPicture && button->onOverlayPicture->getInfo(mark)) {
                    EXPECT_LE(int(mark.width), box + 2) << where(view) << ": its mark covers the caption";
                    EXPECT_LE(int(mark.height), box) << where(view) << ": its mark is taller than the box";
                }
            }
        }
        delete dialog;
    }
    EXPECT_GT(measured, 50) << "the descriptions' fonts were not loaded";
    flushFonts();
}

// The goal editor on the packed sample mission: every goal type chosen in
// turn, and for each every player or type of its first list, so that each
// list holds every row the data can give it.
struct GoalEditorLists : StartedEditorState {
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
        delete dialog;
        dialog = nullptr;
        editorScreenRect = savedScreen;
        StartedEditorState::TearDown();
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
    Rect savedScreen;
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
