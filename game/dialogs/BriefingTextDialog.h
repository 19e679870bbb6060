// The briefing text dialog: the mission's long and short briefing and its
// name, edited full screen and modal on the editor's mission record. What the
// user writes reaches the record only through "exit".
#pragma once

#include "game/dialogs/EditorDialogBase.h"

#include <cstdint>
#include <string>

class MissionRecord;

constexpr int32_t BRIEFING_DIALOG_ID = 60000;

class BriefingTextDialog : public EditorDialogBase {
public:
    static constexpr int32_t LABEL_ID = 100;
    static constexpr int32_t LONG_TEXT_ID = 101;
    static constexpr int32_t EXIT_ID = 102;
    static constexpr int32_t SHORT_TEXT_ID = 103;
    static constexpr int32_t LABEL2_ID = 104;
    static constexpr int32_t SHORT_FROM_ID = 110;
    static constexpr int32_t LONG_FROM_ID = 111;
    static constexpr int32_t SAVE_TEXT_ID = 112;
    static constexpr int32_t NAME_BUTTON_ID = 113;
    static constexpr int32_t NAME_OUT_ID = 114;
    static constexpr int32_t LONG_TEXT_MAX = 2048;
    static constexpr int32_t SHORT_TEXT_MAX = 128;
    static constexpr int32_t NAME_LENGTH_MAX = 22;

    BriefingTextDialog(int32_t id, IGViewBase* parent, Rect rect);
    ~BriefingTextDialog() override;

    void onNotify(IGViewBase* sender, int32_t code) override;
    bool onWheel(const Point<int>& p, int32_t delta) override;
    // Copies the three texts into the record and clears its text ids; when a
    // copy cannot be made the record keeps every text it had.
    void saveTexts();

    // Widths below 1,024 get the small layout.
    static const char* descriptionFor(int32_t width);
    // Makes the record's copy of a text; tests replace it to fail an allocation.
    static std::string (*copyText)(const std::string& text);

    MissionRecord* missionRecord = nullptr;
    const char* descriptionFile = nullptr;
    // Set while the name prompt runs: the dialog then takes no clicks of its own.
    bool prompting = false;

private:
    void askMissionName();
    // Points at a flag of the waiting prompt call, which learns so that the dialog went away.
    bool* deletedFlag = nullptr;
};

// Menu entry 403: the dialog over the editor's root view, covering the screen.
void openBriefingTextDialog();
