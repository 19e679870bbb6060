// The goal edit dialog on the packed sample data: players 4 and 5 of two
// parties and 6 of the first party's second tribe, picks made as the combo boxes' lists make them,
// buttons clicked through the dialog's notifications, each checked in the
// edited mission record.
#include "GoalPicks.h"
#include "fixtures/StartedEditor.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/CmpDlgGoalEdit.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMenuBar.h"
#include "game/dialogs/ChoiceList.h"
#include "game/goals/MissionRecord.h"
#include "game/session/RecordFields.h"
#include "game/state/IGPlayEnvironment.h"
#include "game/ui/IGComboBox.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGListBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Notification code sent with the goal list to stand for a row picked in it.
constexpr int32_t ListPicked = 10;
// Notification code for a button click; also used for the mission menu entry.
constexpr int32_t Clicked = 2;

struct GoalEdit : StartedEditorState {
    void SetUp() override
    {
        StartedEditorState::SetUp();
        // The dialog centres itself on editorScreenRect, so every test starts from 1024 by 768 and
        // TearDown puts the saved rect back.
        savedScreen = editorScreenRect;
        editorScreenRect = Rect{0, 0, 1024, 768};
        // A nonzero return means the player was created; the tests later find these players by the
        // names North, River and Hill and by the ids 4, 5 and 6.
        ASSERT_NE(session->newPlayer(4, 100, "North", false, 1, 0, false), 0u);
        ASSERT_NE(session->newPlayer(5, 200, "River", false, 1, 0, false), 0u);
        ASSERT_NE(session->newPlayer(6, 101, "Hill", false, 1, 0, false), 0u);
        // Must follow the newPlayer calls so that playerCount and the players array take in all
        // three.
        state->fillPlayerData();
        ASSERT_EQ(state->playerCount, 3);
        // Fills goalParser.definitions, which the dialog's type list and definitionRow both read.
        ASSERT_TRUE(state->goalParser.loadGoals());
        // A fresh record, so every test starts with no goals stored.
        state->mission = MissionRecord();
    }
    void TearDown() override
    {
        // Deletes a dialog the test left open; closeDialog clears the pointer after button 110 so
        // it is not deleted here.
        delete dialog;
        dialog = nullptr;
        editorScreenRect = savedScreen;
        StartedEditorState::TearDown();
    }
    CmpDlgGoalEdit* open()
    {
        // The rect passed in is not kept: construction centres the dialog, e.g. at 112,259 on 1024
        // by 768.
        dialog = new CmpDlgGoalEdit(123, state->getRootView(), Rect{1, 2, 3, 4}, nullptr, &state->mission);
        return dialog;
    }
    // Forwards to pickChoice, which makes the pick the way the combo box's list does.
    static void pick(ChoiceList* list, int32_t row) { pickChoice(list, row); }
    // Row of the named function among the parser's definitions, and so in the dialog's type list.
    int32_t definitionRow(const std::string& function) const { return definitionRowOf(state->goalParser, function); }
    void click(int32_t id)
    {
        // Finds the button by id under the dialog's root view and sends Clicked through onNotify,
        // so the dialog's own handler runs. The ASSERT only leaves this helper, not the test.
        IGViewBase* button = dialog->dialogRoot ? dialog->dialogRoot->childFromID(id) : nullptr;
        ASSERT_NE(button, nullptr) << id;
        dialog->onNotify(button, Clicked);
    }
    static int32_t rowOf(const ChoiceList* list, const std::string& key) { return choiceRowOf(list, key); }
    // "count-buildings" of the player, compared by the operator row with the typed value.
    void chooseCountBuildings(const char* player, int32_t operatorRow, const char* value)
    {
        pick(dialog->definitionChoices, definitionRow("count-buildings"));
        pick(dialog->firstArgChoices, rowOf(dialog->firstArgChoices, player));
        pick(dialog->operatorChoices, operatorRow);
        dialog->valueEdit->setText(value, true);
    }
    std::vector<std::string> rows() const
    {
        // The goal list's rows, one per goal shown.
        std::vector<std::string> texts;
        for (int32_t i = 0; i < dialog->goalListItems.getItemCount(); ++i)
            texts.push_back(dialog->goalListItems.getItemText(i));
        return texts;
    }
    // The atoms of condition 0's single goals, which the dialog reads on opening and writes back.
    std::vector<GoalAtom>& goals() { return state->mission.conditions[0].singleGoals.atoms; }
    std::string blockText() const
    {
        // Block A holds two 512-byte slots; this reads the first one up to its first zero byte.
        const uint8_t* a = state->mission.blockA.data();
        return std::string(reinterpret_cast<const char*>(a), strnlen(reinterpret_cast<const char*>(a), 512));
    }
    static std::vector<std::string> keys(const ChoiceList* list)
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < list->keyStore.getItemCount(); ++i)
            texts.push_back(list->keyStore.getItemText(i));
        return texts;
    }
    static std::vector<std::string> values(const ChoiceList* list)
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < list->valueStore.getItemCount(); ++i)
            texts.push_back(list->valueStore.getItemText(i));
        return texts;
    }
    // The atom the dialog should build for count-buildings with player North, whose id 4 becomes
    // param1. The cast copies the whole definition into the atom's base part.
    GoalAtom countBuildings(const char* op, const char* value) const
    {
        GoalAtom atom;
        static_cast<MissiongoalDefinition&>(atom) = state->goalParser.definitions[size_t(definitionRow("count-buildings"))];
        atom.param1 = "4";
        atom.operatorName = op;
        atom.value = value;
        return atom;
    }
    // Button 110 closes the dialog and stores the goals in the mission record.
    void closeDialog()
    {
        click(110);
        dialog = nullptr;
    }

    CmpDlgGoalEdit* dialog = nullptr;
    Rect savedScreen;
};

TEST_F(GoalEdit, construction_centres_locks_the_bars_and_sets_up_the_controls)
{
    struct Screen {
        int32_t w, h;
        Rect expected;
    };
    // The dialog is 800 by 250 and centred: (1024 - 800) / 2 = 112 and (768 - 250) / 2 = 259; on
    // 800 by 600 it gives 0 and 175.
    for (const Screen& s : {Screen{1024, 768, {112, 259, 800, 250}}, Screen{800, 600, {0, 175, 800, 250}}}) {
        editorScreenRect = Rect{0, 0, s.w, s.h};
        open();
        EXPECT_EQ(dialog->rect.x, s.expected.x);
        EXPECT_EQ(dialog->rect.y, s.expected.y);
        EXPECT_EQ(dialog->rect.width, 800);
        EXPECT_EQ(dialog->rect.height, 250);
        delete dialog;
        dialog = nullptr;
    }
    editorScreenRect = Rect{0, 0, 1024, 768};
    open();
    // A new dialog shows the number field, preset to 100, and hides the value list.
    EXPECT_EQ(dialog->valueEdit->getText(), "100");
    EXPECT_TRUE(dialog->valueEdit->visible);
    EXPECT_FALSE(dialog->valueChoices->control->visible);
    EXPECT_EQ(dialog->operatorChoices->control->getText(), loadTableString(41665));
    EXPECT_EQ(values(dialog->operatorChoices),
              (std::vector<std::string>{"less", "equals", "greater", "less-equals", "greater-equals"}));
    // One row in the type list per parser definition.
    EXPECT_EQ(dialog->definitionChoices->keyStore.getItemCount(), int32_t(state->goalParser.definitions.size()));
    ASSERT_NE(dialog->dialogRoot, nullptr);
    // Button 110 closes the dialog, 111 adds a goal and 125 removes the selected one, as the later
    // tests use them.
    for (int32_t button : {110, 111, 125})
        EXPECT_NE(dialog->dialogRoot->childFromID(button), nullptr) << button;

    // Modal and fixed: the bars take no input, a drag and a wheel go nowhere.
    ASSERT_NE(editorEnvironment, nullptr);
    for (IGViewBase* bar : editorEnvironment->bars()) {
        if (bar) {
            EXPECT_FALSE(bar->active);
        }
    }
    // A drag leaves x at 112 and the wheel is reported as handled.
    dialog->onDrag(Point<int>{300, 10});
    EXPECT_EQ(dialog->rect.x, 112);
    EXPECT_TRUE(dialog->onWheel(Point<int>{5, 5}, 120));
    closeDialog();
    // Closing the dialog makes the bars take input again.
    for (IGViewBase* bar : editorEnvironment->bars()) {
        if (bar) {
            EXPECT_TRUE(bar->active);
        }
    }
}

TEST_F(GoalEdit, captions_expand_their_placeholders_only_with_a_value_and_keep_their_rows)
{
    auto& definitions = state->goalParser.definitions;
    MissiongoalDefinition fixture;
    fixture.function = "fixture";
    // Three fixture definitions take the place of the sample ones, and count is set to 3 so the
    // dialog builds exactly three rows.
    definitions.resize(3, fixture);
    definitions[0].captionId = 47017;  // "... %VALUE%"
    definitions[1].captionId = 41635;  // "%PARAM1%" alone
    definitions[2].captionId = 0;      // no text
    state->goalParser.count = 3;
    open();
    const std::string withValue = loadTableString(47017);
    const std::string param1Only = loadTableString(41635);
    ASSERT_NE(withValue.find("%VALUE%"), std::string::npos);
    std::string expanded = withValue;
    // The 7 characters of %VALUE% become '*'. A caption without %VALUE% stays as it is, and
    // caption 0 still gives an empty row, so row n stays definition n.
    expanded.replace(expanded.find("%VALUE%"), 7, "'*'");
    EXPECT_EQ(keys(dialog->definitionChoices), (std::vector<std::string>{expanded, param1Only, ""}));
}

TEST_F(GoalEdit, choosing_a_type_switches_value_second_argument_and_operator_controls)
{
    open();
    // A type whose value comes from a list: the shown keys are table texts and the values are the
    // stored words.
    pick(dialog->definitionChoices, definitionRow("diplomatic-state"));
    EXPECT_EQ(keys(dialog->valueChoices),
              (std::vector<std::string>{"alliance", loadTableString(41650), loadTableString(41661)}));
    EXPECT_EQ(values(dialog->valueChoices), (std::vector<std::string>{"alliance", "peace", "war"}));
    EXPECT_TRUE(dialog->valueChoices->control->visible && dialog->valueChoices->control->active);
    EXPECT_FALSE(dialog->valueEdit->visible || dialog->valueEdit->active);
    EXPECT_TRUE(dialog->secondArgChoices->control->visible);
    EXPECT_FALSE(dialog->operatorChoices->control->visible || dialog->operatorChoices->control->active);
    // Picking a type clears both argument fields.
    EXPECT_EQ(dialog->firstArgChoices->control->getEdit()->getText(), "");
    EXPECT_EQ(dialog->secondArgChoices->control->getEdit()->getText(), "");

    pick(dialog->definitionChoices, definitionRow("count-buildings"));
    EXPECT_FALSE(dialog->valueChoices->control->visible);
    EXPECT_TRUE(dialog->valueEdit->visible && dialog->valueEdit->active);
    EXPECT_EQ(dialog->valueEdit->getText(), "100");
    // Hiding the value list does not empty it.
    EXPECT_EQ(values(dialog->valueChoices).size(), 3u) << "the hidden list keeps its rows";
    EXPECT_FALSE(dialog->secondArgChoices->control->visible);
    EXPECT_TRUE(dialog->operatorChoices->control->visible);
}

TEST_F(GoalEdit, argument_lists_follow_the_parameter_kinds)
{
    auto& definitions = state->goalParser.definitions;
    // Fixture kinds beside the sample ones.
    for (const char* kind : {"unitType", "unitTypeHum"}) {
        MissiongoalDefinition fixture;
        fixture.function = std::string("fixture-") + kind;
        // Texts of their own: the type list picks a row by its shown text.
        fixture.captionId = definitions.back().function.rfind("fixture-", 0) == 0 ? 47361 : 47360;
        fixture.param1 = kind;
        definitions.push_back(fixture);
    }
    // The count must follow the vector, or the dialog would not list the fixtures.
    state->goalParser.count = uint32_t(definitions.size());
    open();

    // The unit types of the table by class, as the table holds them.
    DataBase& db = *session->database;
    const uint32_t table = db.getTableId("UnitProperties");
    std::vector<std::string> all, people;
    size_t records = 0;
    // Builds the expected lists from the table in record order: every class but 6 for unitType,
    // only classes 1 and 2 for unitTypeHum.
    for (RecordHandle r = db.firstRecord(table); r; r = db.nextChild(r, 0), ++records) {
        const void* data = db.getRecordData(r);
        const uint8_t cls = readField(data, Fields::UnitProperties::UnitClass);
        const std::string name = readText(data, Fields::UnitProperties::Name);
        if (cls != 6)
            all.push_back(name);
        if (cls == 1 || cls == 2)
            people.push_back(name);
    }
    // Makes sure the class filter removes some records, so the first comparison really tests it.
    ASSERT_LT(all.size(), records) << "the sample table holds class 6 records";
    // The last two rows are the two fixtures, in the order they were pushed.
    pick(dialog->definitionChoices, int32_t(definitions.size()) - 2);
    EXPECT_EQ(values(dialog->firstArgChoices), all);
    pick(dialog->definitionChoices, int32_t(definitions.size()) - 1);
    EXPECT_EQ(values(dialog->firstArgChoices), people) << "persons and buildings in table order";

    // Players in order; numbers 0 to 100; 1 to 3 for the inventions of a level.
    pick(dialog->definitionChoices, definitionRow("count-inventions-of-TL"));
    EXPECT_EQ(keys(dialog->firstArgChoices), (std::vector<std::string>{"North", "River", "Hill"}));
    pick(dialog->firstArgChoices, 1);
    // The second list holds 1 to 3 for count-inventions-of-TL and 0 to 100 (101 rows) for
    // count-units-of-class.
    EXPECT_EQ(values(dialog->secondArgChoices), (std::vector<std::string>{"1", "2", "3"}));
    pick(dialog->definitionChoices, definitionRow("count-units-of-class"));
    pick(dialog->firstArgChoices, 0);
    ASSERT_EQ(dialog->secondArgChoices->keyStore.getItemCount(), 101);
    EXPECT_EQ(dialog->secondArgChoices->keyStore.getItemText(100), "100");
    EXPECT_TRUE(dialog->secondArgChoices->control->active);

    // Twice gives the rows once.
    dialog->fillFirstArgChoices();
    dialog->fillFirstArgChoices();
    // Each fill clears the list first, so a second fill still leaves the three player rows.
    EXPECT_EQ(dialog->firstArgChoices->keyStore.getItemCount(), 3);

    // No first argument: the second list goes off and keeps its rows.
    dialog->firstArgChoices->control->getEdit()->setText("", true);
    EXPECT_FALSE(dialog->fillSecondArgChoices());
    EXPECT_FALSE(dialog->secondArgChoices->control->active);
    EXPECT_EQ(dialog->secondArgChoices->keyStore.getItemCount(), 101);

    // Names: exact, first match, none.
    struct NameCase {
        const char* name;
        bool found;
        uint8_t id;
    };
    // The match is exact and case-sensitive, with no prefixes; on a miss the result is false and
    // id keeps its old value 99.
    for (const NameCase& c : {NameCase{"River", true, 5}, NameCase{"river", false, 99}, NameCase{"Riv", false, 99},
                              NameCase{"", false, 99}}) {
        uint8_t id = 99;
        EXPECT_EQ(dialog->getPlayerIDFromName(c.name, id), c.found) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
    // Writes a second "North" (with its zero byte) into another player slot; the lookup still
    // gives id 4.
    std::memcpy(state->players[3].name.data(), "North", 6);
    uint8_t id = 0;
    EXPECT_TRUE(dialog->getPlayerIDFromName("North", id));
    EXPECT_EQ(id, 4) << "the first of two equal names";
    // With the player handle cleared, the lookup still succeeds but reports 255.
    state->players[1].playerHandle = 0;
    EXPECT_TRUE(dialog->getPlayerIDFromName("North", id));
    EXPECT_EQ(id, 255) << "a player without record";
}

TEST_F(GoalEdit, second_list_of_people_kinds_holds_the_first_players_party_only)
{
    open();
    pick(dialog->definitionChoices, definitionRow("count-units-of-type"));
    DataBase& db = *session->database;
    const uint32_t relation = db.getRelationId("Party2Property");
    struct Case {
        const char* name;
        uint8_t id;
    };
    std::vector<std::vector<std::string>> seen;
    for (const Case& c : {Case{"North", 4}, Case{"River", 5}, Case{"Hill", 6}}) {
        SCOPED_TRACE(c.name);
        pick(dialog->firstArgChoices, rowOf(dialog->firstArgChoices, c.name));
        std::vector<std::string> expected;
        // Expected list: the party's Party2Property children of class 1 or 2, in relation order.
        const RecordHandle party = session->getPlayersParty(session->getPlayer(c.id));
        for (RecordHandle r : db.children(party, relation)) {
            const void* data = db.getRecordData(r);
            const uint8_t cls = readField(data, Fields::UnitProperties::UnitClass);
            if (cls == 1 || cls == 2)
                expected.push_back(readText(data, Fields::UnitProperties::Name));
        }
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(values(dialog->secondArgChoices), expected);
        seen.push_back(expected);
    }
    // North and River get different lists; North and Hill get the same one.
    EXPECT_NE(seen[0], seen[1]) << "two parties, two lists";
    EXPECT_EQ(seen[0], seen[2]) << "two tribes of one party, one list";
}

TEST_F(GoalEdit, builder_turns_the_controls_into_a_goal)
{
    open();
    struct Case {
        const char* what;
        const char* function;
        const char* typed;  // null: leave the edit
        int32_t result;
        const char* param1;
        const char* value;
        const char* op;
    };
    // A typed value must be a signed whole number, or the result is 0; an empty edit keeps the 100
    // shown. For reached-techlvl the level is brought into 1 to 3: empty reads 100 and gives 3,
    // while 0, x and -2 give 1, 7 gives 3 and 2abc gives 2.
    const Case cases[] = {
        {"player name to id", "count-buildings", "3", 1, "4", "3", "greater"},
        {"empty edit", "count-buildings", "", 1, "4", "100", "greater"},
        {"signed number", "count-buildings", "-12", 1, "4", "-12", "greater"},
        {"commands in the value", "count-buildings", "1 ),quit(", 0, nullptr, nullptr, nullptr},
        {"a word", "count-buildings", "abc", 0, nullptr, nullptr, nullptr},
        {"level empty, so 100", "reached-techlvl", "", 1, "4", "3", "greater"},
        {"level zero", "reached-techlvl", "0", 1, "4", "1", "greater"},
        {"level letters", "reached-techlvl", "x", 1, "4", "1", "greater"},
        {"level negative", "reached-techlvl", "-2", 1, "4", "1", "greater"},
        {"level high", "reached-techlvl", "7", 1, "4", "3", "greater"},
        {"level with letters", "reached-techlvl", "2abc", 1, "4", "2", "greater"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pick(dialog->definitionChoices, definitionRow(c.function));
        pick(dialog->firstArgChoices, 0);
        pick(dialog->operatorChoices, 2);
        if (c.typed)
            dialog->valueEdit->setText(c.typed, true);
        GoalAtom atom;
        ASSERT_EQ(dialog->buildGoalFromControls(atom), c.result);
        if (!c.result)
            continue;
        EXPECT_EQ(atom.function, c.function);
        EXPECT_EQ(atom.param1, c.param1);
        EXPECT_EQ(atom.value, c.value);
        EXPECT_EQ(atom.operatorName, c.op);
    }
    // Building a goal does not rewrite the edit, which still holds the last text typed.
    EXPECT_EQ(dialog->valueEdit->getText(), "2abc");

    // Must-Equal and a value list: "equals" and the stored word.
    pick(dialog->definitionChoices, definitionRow("diplomatic-state"));
    pick(dialog->firstArgChoices, 0);
    pick(dialog->secondArgChoices, 1);
    pick(dialog->valueChoices, 1);
    GoalAtom diplomacy;
    ASSERT_EQ(dialog->buildGoalFromControls(diplomacy), 1);
    // The goal uses player ids 4 and 5 and the value list's stored word.
    EXPECT_EQ(diplomacy.toExpression(), " equals (diplomatic-state(4, 5),peace )");

    // Operator-only definitions keep the fresh "0".
    MissiongoalDefinition operatorOnly;
    operatorOnly.function = "fixture-op";
    // With this flag the value is not read from the controls; operator row 4 is greater-equals.
    operatorOnly.flags = GOALDEF_OPERATOR_ONLY;
    state->goalParser.definitions.push_back(operatorOnly);
    // The dialog filled its type list before the definition was added, so the row is added by
    // hand.
    dialog->definitionChoices->add("fixture-op", "");
    pick(dialog->definitionChoices, int32_t(state->goalParser.definitions.size()) - 1);
    pick(dialog->operatorChoices, 4);
    GoalAtom opOnly;
    ASSERT_EQ(dialog->buildGoalFromControls(opOnly), 1);
    EXPECT_EQ(opOnly.value, "0");
    EXPECT_EQ(opOnly.operatorName, "greater-equals");

    // Rows that name nothing: no goal.
    struct Stale {
        const char* what;
        ChoiceList* list;
        int32_t row;
    };
    pick(dialog->definitionChoices, definitionRow("count-buildings"));
    pick(dialog->firstArgChoices, 0);
    pick(dialog->operatorChoices, 2);
    dialog->valueEdit->setText("5", true);
    // A selection outside a list's rows, or none at all, gives no goal; each case puts the old
    // selection back, so the final build succeeds again.
    for (const Stale& s : {Stale{"definition past the count", dialog->definitionChoices, 999},
                           Stale{"argument past its rows", dialog->firstArgChoices, 3},
                           Stale{"no operator", dialog->operatorChoices, -1},
                           Stale{"operator past its rows", dialog->operatorChoices, 5}}) {
        SCOPED_TRACE(s.what);
        const int32_t before = s.list->control->getListBox()->getSelection();
        s.list->control->getListBox()->setSelection(s.row);
        GoalAtom atom;
        EXPECT_EQ(dialog->buildGoalFromControls(atom), 0);
        s.list->control->getListBox()->setSelection(before);
    }
    GoalAtom fine;
    EXPECT_EQ(dialog->buildGoalFromControls(fine), 1);
}

TEST_F(GoalEdit, goals_are_added_removed_and_stored_under_and)
{
    open();
    EXPECT_TRUE(rows().empty());
    chooseCountBuildings("North", 2, "1");
    std::vector<std::string> expressions;
    // Six goals that differ only in their value, 1 to 6.
    for (int n = 1; n <= 6; ++n) {
        dialog->valueEdit->setText(std::to_string(n).c_str(), true);
        click(111);
        expressions.push_back(countBuildings("greater", std::to_string(n).c_str()).toExpression());
    }
    ASSERT_EQ(goals().size(), 6u);
    EXPECT_EQ(rows().size(), 6u);
    // A goal that is added becomes the selected row.
    EXPECT_EQ(dialog->goalList->getSelection(), 5);
    EXPECT_EQ(dialog->selectedGoalIndex, 5);

    // A seventh add is refused with a log line on stderr, and the list stays at six.
    testing::internal::CaptureStderr();
    click(111);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("size exceeded MAX_SINGLE_GOALS"), std::string::npos) << log;
    EXPECT_EQ(goals().size(), 6u);
    EXPECT_EQ(rows().size(), 6u);

    // A middle row chosen and removed twice: the goals its rows show go.
    const std::vector<std::string> before = rows();
    // A pick in the goal list sets selectedGoalIndex. The index stays at 2, so the second remove
    // takes the goal that moved up; values 3 and 4 go and goal 2 now holds 5.
    dialog->goalList->setSelection(2);
    dialog->onNotify(dialog->goalList, ListPicked);
    EXPECT_EQ(dialog->selectedGoalIndex, 2);
    click(125);
    click(125);
    ASSERT_EQ(goals().size(), 4u);
    EXPECT_EQ(rows(), (std::vector<std::string>{before[0], before[1], before[4], before[5]}));
    EXPECT_EQ(goals()[2].value, "5");

    // The last one removed: an index past the goals removes nothing.
    dialog->goalList->setSelection(3);
    dialog->onNotify(dialog->goalList, ListPicked);
    click(125);
    EXPECT_EQ(goals().size(), 3u);
    EXPECT_EQ(rows().size(), 3u);
    click(125);
    EXPECT_EQ(goals().size(), 3u) << "a stale row index removes nothing";
    EXPECT_EQ(rows().size(), 3u);

    closeDialog();
    // Stored as "and ( " followed by the goals joined with ", " and then ")".
    const std::string stored = "and ( " + expressions[0] + ", " + expressions[1] + ", " + expressions[4] + ")";
    EXPECT_EQ(state->mission.conditions[0].singleGoals.text, stored);
    EXPECT_EQ(blockText(), stored);
    // The rest of the 512-byte slot is zeroed.
    EXPECT_TRUE(std::all_of(state->mission.blockA.begin() + stored.size(), state->mission.blockA.begin() + 512,
                            [](uint8_t b) { return b == 0; }));

    // Reopened: one row per goal.
    open();
    EXPECT_EQ(rows().size(), 3u);
}

TEST_F(GoalEdit, stored_text_for_zero_one_two_goals_and_the_mode_slot)
{
    struct Case {
        int goals;
        uint8_t mode;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{2, 1}, Case{2, 0}}) {
        SCOPED_TRACE(testing::Message() << c.goals << " goals, mode " << int(c.mode));
        state->mission = MissionRecord();
        // Both slots are filled with 'x' so that a write to the wrong slot shows.
        std::memset(state->mission.blockA.data(), 'x', 1024);
        state->mission.conditions[0].singleGoalMode = c.mode;
        std::string expected;
        for (int i = 0; i < c.goals; ++i)
            goals().push_back(countBuildings("less", std::to_string(i + 1).c_str()));
        if (c.goals == 1)
            expected = goals()[0].toExpression();
        if (c.goals == 2)
            expected = "and ( " + goals()[0].toExpression() + ", " + goals()[1].toExpression() + ")";
        open();
        closeDialog();
        // Mode 1 writes the first slot and mode 0 the second. No goals gives an empty text, one
        // goal its expression alone, two goals an and(...) list.
        const char* slot = reinterpret_cast<const char*>(state->mission.blockA.data()) + (c.mode ? 0 : 512);
        EXPECT_EQ(std::string(slot, strnlen(slot, 512)), expected);
        EXPECT_EQ(state->mission.blockA[c.mode ? 512 : 0], 'x') << "the other slot stays";
    }
}

TEST_F(GoalEdit, a_goal_that_would_not_fit_the_field_is_refused_and_replace_stays_in_the_list)
{
    // Five goals of about a hundred characters leave no room for a sixth.
    for (int i = 0; i < 5; ++i) {
        GoalAtom atom = countBuildings("greater", "1");
        // Params of 80 characters fill most of the field with five goals.
        atom.param1 = std::string(80, char('a' + i));
        goals().push_back(atom);
    }
    open();
    EXPECT_EQ(rows().size(), 5u) << "every goal has its row, rendered or not";
    chooseCountBuildings("North", 2, "99999999");
    testing::internal::CaptureStderr();
    click(111);
    // The refusal's log is dropped; only the unchanged goal count is checked.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(goals().size(), 5u);
    EXPECT_EQ(rows().size(), 5u);

    // Replace the second goal; an index past the goals replaces nothing.
    dialog->selectedGoalIndex = 1;
    // Replacing still works after the add was refused: goal 1 takes player 4 and the typed value.
    dialog->replaceSelectedGoal();
    EXPECT_EQ(goals()[1].param1, "4");
    EXPECT_EQ(goals()[1].value, "99999999");
    const std::vector<GoalAtom> kept = goals();
    // Index 5 is past the five goals, so nothing is replaced.
    dialog->selectedGoalIndex = 5;
    dialog->replaceSelectedGoal();
    ASSERT_EQ(goals().size(), kept.size());
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(goals()[i].toExpression(), kept[i].toExpression());
}

TEST_F(GoalEdit, first_goal_selects_its_type_and_menu_entry_402_needs_players)
{
    goals().push_back(countBuildings("greater", "3"));
    open();
    // Opening the dialog selects the type of the first stored goal and shows the matching value
    // control.
    EXPECT_EQ(dialog->definitionChoices->control->getListBox()->getSelection(), definitionRow("count-buildings"));
    EXPECT_TRUE(dialog->valueEdit->visible);
    delete dialog;
    dialog = nullptr;

    auto openedDialogs = [&] {
        int n = 0;
        for (IGViewBase* v = state->getRootView()->firstChild; v; v = v->next)
            n += dynamic_cast<CmpDlgGoalEdit*>(v) != nullptr;
        return n;
    };
    ASSERT_NE(editorEnvironment, nullptr);
    ASSERT_NE(editorEnvironment->menuBar, nullptr);
    // As the mission menu reports its entry.
    IGViewBase entry(402, nullptr, Rect{0, 0, 1, 1});
    state->mission.conditionIndex = 3;
    editorEnvironment->menuBar->onNotify(&entry, Clicked);
    EXPECT_EQ(openedDialogs(), 1);
    // Opening the dialog from the menu resets conditionIndex to 0.
    EXPECT_EQ(state->mission.conditionIndex, 0);
    // The menu creates the dialog under the root view, not in the fixture's pointer, so the test
    // deletes it.
    for (IGViewBase* v = state->getRootView()->firstChild; v; v = v->next)
        if (auto* opened = dynamic_cast<CmpDlgGoalEdit*>(v)) {
            delete opened;
            break;
        }
    // With no players, entry 402 opens no dialog.
    state->playerCount = 0;
    editorEnvironment->menuBar->onNotify(&entry, Clicked);
    EXPECT_EQ(openedDialogs(), 0);
}

} // namespace
