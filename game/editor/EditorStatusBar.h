// The strip along the bottom of the editor's screen: the current tool's icon
// and text, a node progress bar for long operations and, for a while after a
// failed undo, a notice at its right end.
#pragma once

#include "game/ui/IGCaptionView.h"

class EditorEnvironment;
class IGImage;
class IGNodeProgressBar;
class IGStaticText;

class EditorStatusBar : public IGCaptionView {
public:
    static constexpr int32_t Id = 13000;
    static constexpr int32_t NoticeSteps = 150;

    EditorStatusBar(const Rect& rect, EditorEnvironment* environment);
    ~EditorStatusBar() override;

    // Its children's notifications end here.
    void onNotify(IGViewBase* sender, int32_t code) override;
    void onAnimate(int32_t steps, int32_t value) override;
    void onPaint() override;
    // Passes the move on to the map view at the same screen position.
    bool onMove(const Point<int>& p) override;

    // Back to the bottom strip of editorScreenRect.
    void refreshMe();
    void setToolIcon(std::string name);
    void showNotice();

private:
    void uncheckToolButtons();

public:
    IGNodeProgressBar* progressBar = nullptr;
    EditorEnvironment* frame = nullptr;
    IGImage* toolIcon = nullptr;
    IGStaticText* noticeText = nullptr;
    int32_t noticeSteps = 0;
};
