// The goals ticked in the goal combination dialog, one text line each, 20
// pixels apart: every row shows a goal's caption and keeps the goal's
// command-language expression, from which the combined goal text is joined.
#pragma once

#include "game/ui/IGCaptionView.h"

#include <memory>
#include <string>
#include <vector>

class GameSession;
class GoalAtom;
class IGStaticText;
class MissiongoalParser;

struct GoalRowEntry {
    GoalRowEntry() = default;
    GoalRowEntry(const GoalRowEntry&) = delete;
    GoalRowEntry& operator=(const GoalRowEntry&) = delete;
    ~GoalRowEntry();

    IGStaticText* label = nullptr;
    std::string expression;
};

class GoalRowView : public IGCaptionView {
public:
    static constexpr int32_t ROW_HEIGHT = 20;
    static constexpr int32_t LABEL_ID = 10;

    GoalRowView(int32_t id, IGViewBase* parent, const Rect& rect);
    ~GoalRowView() override;

    void addRow(std::string text, std::string expression);
    // The first row showing exactly that text goes; the rest close up.
    void removeRow(std::string text);
    void clearRows();
    bool containsGoal(const std::string& expression) const;
    // The rows' expressions joined by the parent dialog's conjunction word.
    std::string buildCombinedText() const;

    // Stops the labels' notifications here.
    void onNotify(IGViewBase* sender, int32_t code) override;
    void onPaint() override;

    std::string rowHint;
    std::vector<std::unique_ptr<GoalRowEntry>> rows;
};

// The combined text of expressions: nothing, the one alone, or
// "<word> ( A, B, ...)".
std::string joinGoalRows(const std::vector<std::string>& expressions, const std::string& word);

// A goal's first rendered caption line, or its expression when it renders
// empty, so that every goal keeps a row of its own.
std::string goalRowCaption(MissiongoalParser& parser, GameSession* session, const GoalAtom& goal);
