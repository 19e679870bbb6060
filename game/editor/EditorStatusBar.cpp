/*
 * Builds the editor's bottom strip and runs its notice. The constructor creates the tool icon at
 * the left, a hidden 20-node progress bar and a hidden notice text whose font matches the bar's.
 * setToolIcon sets or clears the icon, and onPaint draws the caption after it. showNotice restarts
 * the animation, and each onAnimate step keeps the notice visible against the right edge until the
 * count passes NoticeSteps, when it hides the notice and ends the animation. refreshMe places the
 * bar along the bottom of editorScreenRect.
 */
#include "game/editor/EditorStatusBar.h"

#include "functional/framework/Trace.h"
#include "functional/fs/StringTable.h"
#include "functional/render/SurfaceDesc.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorToolBar.h"
#include "game/mapview/IGMapView.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGNodeProgressBar.h"
#include "game/ui/IGStaticText.h"
#include "game/ui/ImageCache.h"
#include "game/ui/PaintFunctions.h"
#include "game/ui/SkinColours.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t TextColor = 0xFFFF;
constexpr int32_t ToolIconId = 610;
constexpr int32_t ProgressBarId = 9786123;
constexpr int32_t NoticeId = 12423;
constexpr unsigned NoticeTextId = 41551;

} // namespace

EditorStatusBar::EditorStatusBar(const Rect& rect, EditorEnvironment* environment)
    : IGCaptionView(Id, environment ? environment->rootView() : nullptr, rect, "")
{
    TraceScope scope("EditorStatusBar::EditorStatusBar");
    frame = environment;
    font = loadFont("albertus_M_10");
    toolIcon = new IGImage(ToolIconId, this, Rect{2, 2, 0, 0}, "");
    progressBar = new IGNodeProgressBar(ProgressBarId, this, Rect{10, 10, 220, 20});
    progressBar->setImage("nodeprogress.tga");
    progressBar->setNodeCount(20);
    progressBar->setVisible(false);
    noticeText = new IGStaticText(NoticeId, this, Rect{}, loadTableString(NoticeTextId));
    noticeText->textColor = 0xFFFF;
    noticeText->horizontalAlignment = 0;
    noticeText->verticalAlignment = 1;
    noticeText->font = font;
    noticeText->setVisible(false);
}

EditorStatusBar::~EditorStatusBar()
{
    // Only the icon is deleted here, cleared first so the bar holds no pointer to it during the
    // delete; a thrown exception is only traced.
    try {
        IGImage* icon = toolIcon;
        toolIcon = nullptr;
        delete icon;
    } catch (...) {
        addTraceEntry("EditorStatusBar::~EditorStatusBar");
    }
}

void EditorStatusBar::onNotify(IGViewBase*, int32_t) {}

void EditorStatusBar::onAnimate(int32_t, int32_t)
{
    // Each step measures the caption and places it 20 pixels from the right edge: text 120 wide on
    // a 1024-wide screen starts at x 884. The 151st step pushes the count past 150 and ends the
    // notice.
    ++noticeSteps;
    noticeText->setVisible(true);
    Point<int> size;
    measureText(noticeText->caption.c_str(), int32_t(noticeText->caption.size()), font, size);
    noticeText->rect = Rect{editorScreenRect.width - size.x - 20, 10, size.x, 20};
    noticeText->onPosition();
    if (noticeSteps > NoticeSteps) {
        noticeSteps = 0;
        endAnimate();
        noticeText->setVisible(false);
    }
}

void EditorStatusBar::onPaint()
{
    TraceScope scope("EditorStatusBar::onPaint");
    PaintContext pc;
    environment->getPaint(this, pc, viewportClip);
    fillRect(pc, Rect{0, 0, rect.width, rect.height}, PanelBackground);
    // The caption starts 13 pixels right of a visible icon's width, otherwise at x 5.
    const Point<int> at = toolIcon && toolIcon->visible ? Point<int>{toolIcon->rect.width + 13, 5} : Point<int>{5, 5};
    textout(pc, at, caption.c_str(), int32_t(caption.size()), font, TextColor);
}

bool EditorStatusBar::onMove(const Point<int>& p)
{
    TraceScope scope("EditorStatusBar::onMove");
    Rect absolute;
    getAbsolutePosition(absolute);
    if (IGMapView* view = frame ? frame->mapView() : nullptr)
        view->onMove({p.x + absolute.x, p.y + absolute.y});
    return true;
}

void EditorStatusBar::refreshMe()
{
    // 36 pixels high, flush with the screen's bottom edge.
    rect = Rect{0, editorScreenRect.height - 36, editorScreenRect.width, 36};
    onPosition();
}

void EditorStatusBar::setToolIcon(std::string name)
{
    if (!toolIcon)
        return;
    // An empty name hides the icon, clears the caption and unchecks every tool bar button.
    if (name.empty()) {
        toolIcon->setVisible(false);
        caption.clear();
        uncheckToolButtons();
        return;
    }
    IGImageResource* image = loadImage(name);
    toolIcon->setImage(image);
    SurfaceDesc info;
    // A missing image or failed info query gives a zero size; the height is clipped to the bar, so
    // a 48-high icon in the 36-high bar gets 36.
    if (!image || !image->getInfo(info))
        info = SurfaceDesc{};
    toolIcon->rect = Rect{toolIcon->rect.x, toolIcon->rect.y, info.width, std::min(info.height, rect.height)};
    toolIcon->onPosition();
    toolIcon->setVisible(true);
}

void EditorStatusBar::uncheckToolButtons()
{
    if (frame && frame->toolBar)
        for (IGCoolButton* button : frame->toolBar->toolButtons)
            button->checked = false;
}

void EditorStatusBar::showNotice()
{
    // The count is reset and any running animation ended before the new one begins, so a second
    // notice starts again from zero.
    noticeSteps = 0;
    endAnimate();
    beginAnimate(255, 0);
}
