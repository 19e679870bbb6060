/*
 * Builds the eraser panel: a mode list and a size list whose selections are written straight into
 * eraserMode and eraserSize, and it starts the eraser map state when it opens. Both globals
 * outlive the panel, so a reopened panel restores the last choices, and every change rebuilds the
 * eraser state. The destructor removes the eraser state, frees the item stores and remembers where
 * the panel stood.
 */
#include "game/editor/tools/eraser/EraserSettings.h"

#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/tools/eraser/EraserMapViewState.h"
#include "game/mapview/IGMapView.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGListItemStore.h"
#include "game/ui/IGStaticText.h"
#include "game/ui/SkinColours.h"

int32_t eraserMode = 0;
Point<int> eraserSize{1, 1};

namespace {

// The lists lie a caption's row lower than the title bar alone would leave them.
constexpr int32_t CaptionTop = 36;
constexpr int32_t ListTop = 55;

IGListItemStore* fillStore(const std::vector<std::string>& texts)
{
    // The caller owns the returned store and deletes it.
    auto* store = new IGListItemStore(13);
    for (const std::string& text : texts)
        store->addItem(text, -1, 0, ListItemColour, nullptr, 0, nullptr, nullptr);
    return store;
}

IGStaticText* listCaption(int32_t id, IGViewBase* parent, int32_t x, int32_t width, uint32_t text)
{
    // Caption rows are 55-36-2 = 17 high, ending two above the lists.
    const Rect area{x, CaptionTop, width, ListTop - CaptionTop - 2};
    auto* view = new IGStaticText(id, parent, area, loadTableString(text));
    view->textColor = 0xFFFF;
    view->font = barFont;
    return view;
}

} // namespace

EraserSettings::EraserSettings(EditorEnvironment* environment)
    : EditorDialogBase(Id, environment ? environment->rootView() : nullptr, eraserPanelRect,
                       loadTableString(41512), false, true),
      frame_(environment)
{
    TraceScope scope("EraserSettings::EraserSettings");
    startObjectEraser();
    setToolInfo("ei_eraser.tga", loadTableString(47039));
    eraseModeItems = fillStore({loadTableString(41140), loadTableString(9115), loadTableString(41102),
                                loadTableString(41117), loadTableString(41108)});
    eraseModeList = new IGListBox(ModeListId, this, Rect{15, ListTop, 100, 80}, 0, false);
    eraseModeList->setItemStore(eraseModeItems);
    eraseModeList->font = barFont;
    eraseModeList->setShowFrame(true, ListFrameColour);
    eraserSizeItems = fillStore({"1x1", "2x2", "3x3", "4x4", "5x5", "6x6"});
    eraserSizeList = new IGListBox(SizeListId, this, Rect{120, ListTop, 75, 80}, 0, false);
    eraserSizeList->setItemStore(eraserSizeItems);
    eraserSizeList->font = barFont;
    eraserSizeList->setShowFrame(true, ListFrameColour);
    modeCaption = listCaption(ModeCaptionId, this, 15, 100, 47214);
    sizeCaption = listCaption(SizeCaptionId, this, 120, 75, 47215);
    // The selection index is the stored value itself: eraserMode for the mode list, and size n for
    // entry n-1, so these restore the last choices.
    eraseModeList->setSelection(eraserMode);
    eraserSizeList->setSelection(eraserSize.x - 1);
}

EraserSettings::~EraserSettings()
{
    try {
        if (IGMapView* view = frame_ ? frame_->mapView() : nullptr)
            view->popMapViewState();
        // The lists die with the panel; their stores are ours.
        eraseModeList->setItemStore(nullptr);
        eraserSizeList->setItemStore(nullptr);
        delete eraseModeItems;
        eraseModeItems = nullptr;
        delete eraserSizeItems;
        eraserSizeItems = nullptr;
        // The panel's position is kept in eraserPanelRect for the next panel.
        eraserPanelRect.x = rect.x;
        eraserPanelRect.y = rect.y;
        if (frame_ && frame_->eraserPanel == this)
            frame_->eraserPanel = nullptr;
        resetEditorStatusbarTool("");
    } catch (...) {
        addTraceEntry("EraserSettings::~EraserSettings");
    }
}

void EraserSettings::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("EraserSettings::onNotify");
    // Only notification code 10 from one of the two lists is handled.
    if (!sender || code != 10)
        return;
    if (sender->id == ModeListId) {
        eraserMode = eraseModeList->getSelection();
    } else if (sender->id == SizeListId) {
        // Selecting the third entry, "3x3", gives n = 3.
        const int32_t n = eraserSizeList->getSelection() + 1;
        eraserSize = Point<int>{n, n};
    } else {
        return;
    }
    IGMapView* view = frame_ ? frame_->mapView() : nullptr;
    if (view)
        view->popMapViewState();
    // A fresh eraser state marks its footprint again in its constructor.
    startObjectEraser();
}
