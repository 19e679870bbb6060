/*
 * Tests the path from description file to controls: the global control type registry, loadDialog
 * building children under a new root image, Control-ID lookup through registered symbols, and
 * dialogControl lookups after loading. Each test writes a description with the rig's
 * writeDescription and registers its symbols before loading, since ids resolve at load time.
 * expectEveryTypeOnce and childIds are shared checks; children are listed front first, and the
 * expectations show that later records stand in front of earlier ones.
 */
#include "DialogRig.h"

#include "game/dialogs/ControlCreator.h"
#include "game/dialogs/ControlTypeRegistry.h"
#include "game/dialogs/DialogLoader.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGStaticText.h"

#include <iterator>
#include <set>
#include <vector>

namespace {

using DialogLoader = DialogRig;

// Every "Control-Type" that makes a control, each with a creator of its own.
const char* const controlTypes[] = {
    "Component",       "StaticText", "Button",        "FontButton",   "EditControl",  "HSlider",    "VSlider",
    "HScrollBar",      "VScrollBar", "VListBox",      "BackgroundComponent", "ProgressBar", "HProgressBar",
    "VProgressBar",    "Image",      "InvisibleButton", "CoolImage",  "Counter",    "StatisticForm",
    "ButtonList",      "NodeProgressBar",
};

// The set drops duplicates, so its size equals the list length only when no two types share a
// creator, and counting nullptr rules out types without one.
void expectEveryTypeOnce(const ControlTypeRegistry& registry)
{
    EXPECT_EQ(registry.size(), std::size(controlTypes));
    std::set<ControlCreator*> creators;
    for (const char* type : controlTypes) {
        EXPECT_EQ(registry.count(type), 1u) << type;
        creators.insert(registry.creator(type));
    }
    EXPECT_EQ(creators.size(), std::size(controlTypes));
    EXPECT_EQ(creators.count(nullptr), 0u);
}

// The ids of the root's children, front first.
std::vector<int32_t> childIds(const IGViewBase* view)
{
    std::vector<int32_t> ids;
    for (IGViewBase* child = view->firstChild; child; child = child->next)
        ids.push_back(child->id);
    return ids;
}

TEST(ControlTypeRegistry, a_fresh_registry_is_empty_and_filling_adds_the_rows_once)
{
    ControlTypeRegistry registry;
    EXPECT_EQ(registry.size(), 0u);
    registerControlCreators(registry);
    expectEveryTypeOnce(registry);
    ControlCreator* button = registry.creator("Button");
    // Filling a second time adds no rows and keeps the first creator for Button.
    registerControlCreators(registry);
    expectEveryTypeOnce(registry);
    EXPECT_EQ(registry.creator("Button"), button);
}

TEST_F(DialogLoader, the_first_load_fills_the_registry_even_for_a_missing_file)
{
    testing::internal::CaptureStderr();
    Rect rect{0, 0, 10, 10};
    IGAlphaImage* dialog = loadDialog("missing.dlg", &root, &rect);
    std::string log = testing::internal::GetCapturedStderr();
    // A missing file is only logged: a root with id 60000 is still returned, empty and placed
    // first under root.
    EXPECT_NE(log.find("DataMissing: 5 missing.dlg"), std::string::npos) << log;
    EXPECT_EQ(dialog->id, 60000);
    EXPECT_EQ(dialog->firstChild, nullptr);
    EXPECT_EQ(root.firstChild, dialog);
    ControlTypeRegistry& registry = controlTypeRegistry();
    expectEveryTypeOnce(registry);
    // Type lookup is exact, so a different case, a leading or trailing blank, or an empty name
    // finds nothing.
    for (const char* text : {"button", "Button ", "", "BUTTON", " Button"}) {
        EXPECT_EQ(registry.count(text), 0u) << text;
        EXPECT_EQ(registry.creator(text), nullptr) << text;
    }
    expectEveryTypeOnce(registry);
}

TEST_F(DialogLoader, controls_stand_in_reverse_record_order_and_the_later_duplicate_id_is_found)
{
    // The value \tStaticText is trimmed to a known type; the third record repeats the id first
    // with another rect, and the last uses a name never registered, so its id is -1.
    writeDescription("order.dlg",
                     "Control-Type: Component\n"
                     "Control-ID: first\n"
                     "Control-Rect: 1 2 3 4\n"
                     "\n"
                     "Control-Type:\tStaticText \n"
                     "Control-ID:  second \n"
                     "\n"
                     "Control-Type: Component\n"
                     "Control-ID: first\n"
                     "Control-Rect: 5 6 7 8\n"
                     "\n"
                     "Control-Type: Component\n"
                     "Control-ID: unregistered\n");
    registerDialogSymbol("first", 7);
    registerDialogSymbol("second", 8);
    Rect rect{10, 20, 300, 200};
    IGAlphaImage* dialog = loadDialog("order.dlg", &root, &rect);
    EXPECT_EQ(dialog->rect, rect);
    // Last record first: -1 for the unregistered name, then the later first, then second, then the
    // earlier first.
    EXPECT_EQ(childIds(dialog), (std::vector<int32_t>{-1, 7, 8, 7}));
    // Of the two controls with id 7, the front one is found, which is the later record with rect 5
    // 6 7 8.
    IGViewBase* found = dialog->childFromID(7);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->rect, (Rect{5, 6, 7, 8}));
    EXPECT_NE(dynamic_cast<IGStaticText*>(dialog->childFromID(8)), nullptr);
}

TEST_F(DialogLoader, a_record_without_the_type_key_warns_and_the_next_record_loads)
{
    writeDescription("warn.dlg",
                     "control-type: Component\n"
                     "Control-ID: a\n"
                     "\n"
                     "Control-Type: Component\n"
                     "Control-ID: b\n"
                     "\n"
                     "Control-Type: component\n"
                     "Control-ID: c\n"
                     "\n"
                     "Control-Type: NoSuchType\n"
                     "Control-ID: c\n");
    for (const char* name : {"a", "b", "c"})
        registerDialogSymbol(name, name[0]);
    Rect rect{0, 0, 100, 100};
    testing::internal::CaptureStderr();
    IGAlphaImage* dialog = loadDialog("warn.dlg", &root, &rect);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "warn.dlg(1) : warning: invalid entry detected in dialog file.\n");
    EXPECT_EQ(childIds(dialog), (std::vector<int32_t>{'b'}));
}

TEST_F(DialogLoader, descriptions_end_at_an_empty_record)
{
    const std::string one = "Control-Type: Component\nControl-ID: a\n";
    const std::string two = "Control-Type: Component\nControl-ID: b\n";
    struct Case {
        const char* name;
        std::string text;
        size_t controls;
    };
    // A leading blank line ends the description before any record; two blank lines end it after
    // the first record; a line without a colon, or a key with a blank in it, likewise stops
    // loading after a.
    const Case cases[] = {
        {"plain.dlg", one + "\n" + two, 2},
        {"leading.dlg", "\n" + one + "\n" + two, 0},
        {"double.dlg", one + "\n\n" + two, 1},
        {"nocolon.dlg", one + "\nno colon here\n" + two, 1},
        {"blankkey.dlg", one + "\nControl Type: Component\n\n" + two, 1},
    };
    registerDialogSymbol("a", 1);
    registerDialogSymbol("b", 2);
    Rect rect{0, 0, 100, 100};
    for (const Case& c : cases) {
        writeDescription(c.name, c.text);
        IGAlphaImage* dialog = loadDialog(c.name, &root, &rect);
        EXPECT_EQ(size_t(childCount(dialog)), c.controls) << c.name;
    }
}

TEST_F(DialogLoader, the_example_with_bare_line_feeds_makes_no_control)
{
    const std::string example = "Control-Type: StaticText\n"
                                "Control-ID: title\n"
                                "Control-Rect: 12 8 200 16\n"
                                "Caption: 1040\n"
                                "Font-List: <font arial9>\n"
                                "\n"
                                "Control-Type: Button\n"
                                "Control-ID: close\n"
                                "Control-Rect: 220 4 32 32\n"
                                "Picture-List: <pic_standard 0 0 close.tga> <pic_pressed 0 0 close_down.tga>\n"
                                "Tool-Tip: 1041\n";
    registerDialogSymbol("title", 1);
    registerDialogSymbol("close", 2);
    Rect rect{0, 0, 300, 100};
    // lf.dlg is written as it stands, with bare line feeds, and loads no control; the same text
    // through writeDescription gives both controls.
    TempFolder::write(folder.file("lf.dlg"), example);
    EXPECT_EQ(loadDialog("lf.dlg", &root, &rect)->firstChild, nullptr);
    writeDescription("crlf.dlg", example);
    IGAlphaImage* dialog = loadDialog("crlf.dlg", &root, &rect);
    // close comes first because it is the later record.
    EXPECT_EQ(childIds(dialog), (std::vector<int32_t>{2, 1}));
    auto* close = dynamic_cast<IGCoolButton*>(dialog->childFromID(2));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->rect, (Rect{220, 4, 32, 32}));
}

TEST_F(DialogLoader, a_record_keeps_nothing_of_the_previous_one_of_its_type)
{
    writeDescription("two.dlg",
                     "Control-Type: Image\n"
                     "Control-ID: a\n"
                     "Control-Rect: 1 2 3 4\n"
                     "Picture-List: <image 0 0 ui.tga>\n"
                     "\n"
                     "Control-Type: Image\n"
                     "Control-ID: b\n");
    registerDialogSymbol("a", 1);
    registerDialogSymbol("b", 2);
    Rect rect{0, 0, 100, 100};
    IGAlphaImage* dialog = loadDialog("two.dlg", &root, &rect);
    auto* second = dynamic_cast<IGImage*>(dialog->childFromID(2));
    ASSERT_NE(second, nullptr);
    // The second Image record gives no picture and no rect, so null and zeros show that nothing is
    // carried over from the first.
    EXPECT_EQ(second->image, nullptr);
    EXPECT_EQ(second->rect, (Rect{0, 0, 0, 0}));
    auto* first = dynamic_cast<IGImage*>(dialog->childFromID(1));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->image, nullptr);
}

TEST_F(DialogLoader, symbols_stay_until_cleared_and_numbers_are_names_too)
{
    writeDescription("ids.dlg",
                     "Control-Type: Component\n"
                     "Control-ID: 12\n"
                     "\n"
                     "Control-Type: Component\n"
                     "Control-ID: Named\n");
    // Symbol lookup is case-sensitive and a number is not read as an id: named does not match
    // Named and 12 has no symbol yet, so both ids are -1.
    registerDialogSymbol("named", 5);
    Rect rect{0, 0, 100, 100};
    EXPECT_EQ(childIds(loadDialog("ids.dlg", &root, &rect)), (std::vector<int32_t>{-1, -1}));
    registerDialogSymbol("12", 40);
    registerDialogSymbol("Named", 41);
    // Symbols stay registered across loads until clearDialogSymbols.
    EXPECT_EQ(childIds(loadDialog("ids.dlg", &root, &rect)), (std::vector<int32_t>{41, 40}));
    EXPECT_EQ(childIds(loadDialog("ids.dlg", &root, &rect)), (std::vector<int32_t>{41, 40}));
    clearDialogSymbols();
    EXPECT_EQ(childIds(loadDialog("ids.dlg", &root, &rect)), (std::vector<int32_t>{-1, -1}));
}

TEST_F(DialogLoader, a_control_the_description_lacks_is_logged_with_file_and_id)
{
    writeDescription("small.dlg", "Control-Type: Component\nControl-ID: here\n");
    registerDialogSymbol("here", 3);
    Rect rect{0, 0, 100, 100};
    IGAlphaImage* dialog = loadDialog("small.dlg", &root, &rect);
    // Cleared before the lookups, to show that dialogControl searches the loaded children by id
    // and not the symbol table.
    clearDialogSymbols();
    testing::internal::CaptureStderr();
    EXPECT_EQ(dialogControl(dialog, 3, "small.dlg"), dialog->firstChild);
    EXPECT_EQ(dialogControl(dialog, 4, "small.dlg"), nullptr);
    std::string log = testing::internal::GetCapturedStderr();
    // A missing id returns null and logs both the file name and the id.
    EXPECT_EQ(log, "small.dlg : control 4 is missing from the dialog description.\n");
}

TEST_F(DialogLoader, infoview_loads_from_the_packed_data_with_its_six_controls)
{
    const char* names[] = {"mapsize", "numplayers", "totalu", "totalb", "maptype", "quit"};
    for (int32_t i = 0; i < 6; ++i)
        registerDialogSymbol(names[i], 100 + i);
    // Nothing of that name lies in the test folder: it comes from the packed data.
    Rect rect{0, 0, 532, 450};
    IGAlphaImage* dialog = loadDialog("infoview.dlg", &root, &rect);
    clearDialogSymbols();
    // Ids 100 to 104 must be static texts and 105, bound to quit, a cool button.
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_NE(dynamic_cast<IGStaticText*>(dialog->childFromID(100 + i)), nullptr) << names[i];
    EXPECT_NE(dynamic_cast<IGCoolButton*>(dialog->childFromID(105)), nullptr);
    EXPECT_EQ(childCount(dialog), 6);
}

} // namespace
