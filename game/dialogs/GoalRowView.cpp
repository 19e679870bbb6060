/*
 * Keeps the goals ticked in the combination dialog as rows of static text under this view, each
 * pairing a shown caption with the goal's expression. addRow puts a label in the next 20-pixel
 * slot, removeRow drops one row and moves the rest up, and buildCombinedText joins the expressions
 * in row order through joinGoalRows. Each entry deletes its label, so erasing or clearing rows
 * frees their labels too.
 */
#include "game/dialogs/GoalRowView.h"

#include "functional/framework/TrackedHeap.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/GoalCombineDialog.h"
#include "game/goals/GoalAtom.h"
#include "game/goals/MissiongoalParser.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGStaticText.h"

#include <list>

namespace {

constexpr unsigned RowHintText = 47059;
constexpr int32_t LabelX = 45;
constexpr int32_t LabelWidth = 250;

// A row's slot from its index: position 2 gives x 45, y 40, 250 wide and 20 high.
Rect rowRect(size_t position)
{
    return Rect{LabelX, GoalRowView::ROW_HEIGHT * int32_t(position), LabelWidth, GoalRowView::ROW_HEIGHT};
}

} // namespace

GoalRowEntry::~GoalRowEntry()
{
    delete label;
}

GoalRowView::GoalRowView(int32_t id, IGViewBase* parent, const Rect& rect)
    : IGCaptionView(id, parent, rect, ""), rowHint(loadTableString(RowHintText))
{
    setHint(rowHint);
}

GoalRowView::~GoalRowView()
{
    clearRows();
}

void GoalRowView::addRow(std::string text, std::string expression)
{
    BitMapFont* rowFont = loadFont("albertus_M_10");
    auto entry = std::make_unique<GoalRowEntry>();
    // The slot is the current row count, so the new row lands below the last one.
    entry->label = new (TRACKED("GoalRowView::addRow IGStaticText"))
        IGStaticText(LABEL_ID, this, rowRect(rows.size()), "");
    entry->label->caption = std::move(text);
    entry->label->font = rowFont;
    entry->label->setHint(rowHint);
    entry->expression = std::move(expression);
    rows.push_back(std::move(entry));
}

void GoalRowView::removeRow(std::string text)
{
    // Matching is by shown caption, not by expression; the loop stops after one erase, which also
    // invalidates the iterator, so rows with a duplicate caption stay.
    for (auto row = rows.begin(); row != rows.end(); ++row)
        if ((*row)->label && (*row)->label->caption == text) {
            rows.erase(row);
            break;
        }
    // Each remaining label is repositioned by its new index: removing the first of three rows
    // moves the others to y 0 and y 20.
    for (size_t i = 0; i < rows.size(); ++i)
        if (IGStaticText* label = rows[i]->label) {
            label->rect = rowRect(i);
            label->onPosition();
        }
}

void GoalRowView::clearRows()
{
    rows.clear();
}

bool GoalRowView::containsGoal(const std::string& expression) const
{
    for (const auto& row : rows)
        if (row->expression == expression)
            return true;
    return false;
}

std::string GoalRowView::buildCombinedText() const
{
    std::vector<std::string> expressions;
    for (const auto& row : rows)
        expressions.push_back(row->expression);
    // Without a GoalCombineDialog as parent the word is empty, and two rows give " ( A, B)".
    auto* dialog = dynamic_cast<GoalCombineDialog*>(parent);
    return joinGoalRows(expressions, dialog ? dialog->conjunctionWord() : std::string());
}

void GoalRowView::onNotify(IGViewBase*, int32_t) {}

void GoalRowView::onPaint() {}

std::string joinGoalRows(const std::vector<std::string>& expressions, const std::string& word)
{
    std::string text;
    // Examples: no expressions give "", {"A"} gives "A", {"A","B"} with "or" gives "or ( A, B)".
    const bool joined = expressions.size() >= 2;
    if (joined)
        text = word + " ( ";
    for (size_t i = 0; i < expressions.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += expressions[i];
    }
    if (joined)
        text += ")";
    return text;
}

std::string goalRowCaption(MissiongoalParser& parser, GameSession* session, const GoalAtom& goal)
{
    const std::string expression = goal.toExpression();
    std::vector<std::list<GoalCaption>> lines;
    parser.extractGoalsNice(expression, lines, false, session);
    // The first non-empty caption part of any line becomes the row's text.
    for (const auto& line : lines)
        for (const GoalCaption& part : line)
            if (!part.text.empty())
                return part.text;
    return expression;
}
