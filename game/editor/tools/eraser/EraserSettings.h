// The eraser tool's panel and its two process-wide choices, which the
// eraser's map view state reads: what is erased and the size of the square.
#pragma once

#include "game/dialogs/EditorDialogBase.h"
#include "game/core/Point.h"

#include <cstdint>

class EditorEnvironment;
class IGListBox;
class IGListItemStore;
class IGStaticText;

// 0 every object, 1 the animal player's, 2 persons, 3 buildings, 4 the resource player's; -1 nothing.
extern int32_t eraserMode;
// The erased square in map cells.
extern Point<int> eraserSize;

class EraserSettings : public EditorDialogBase {
public:
    static constexpr int32_t Id = 54321;
    static constexpr int32_t ModeListId = 30;
    static constexpr int32_t SizeListId = 31;
    static constexpr int32_t ModeCaptionId = 32;
    static constexpr int32_t SizeCaptionId = 33;

    explicit EraserSettings(EditorEnvironment* environment);
    ~EraserSettings() override;

    void onNotify(IGViewBase* sender, int32_t code) override;

    IGListBox* eraseModeList = nullptr;
    IGListItemStore* eraseModeItems = nullptr;
    IGListBox* eraserSizeList = nullptr;
    IGListItemStore* eraserSizeItems = nullptr;
    // Captions over the two lists; they die with the panel.
    IGStaticText* modeCaption = nullptr;
    IGStaticText* sizeCaption = nullptr;

private:
    EditorEnvironment* frame_;
};
