/*
 * Builds the common editor dialog window: it draws a framed panel with a title strip, lets the
 * user drag it within a bounding rectangle, and handles optional minimize and close buttons in the
 * title bar. The constructor captures the current game state, session and database once, so
 * derived dialogs can read them as fields. Mouse handling runs in order: onPress records the grab
 * point and captures the mouse, onDrag moves the window while it owns the mouse, and onRelease
 * moves it a last time and releases it. Modal state is tied to the editor, which blocks its own
 * user input while a modal dialog is open.
 */
#include "game/dialogs/EditorDialogBase.h"

#include "functional/framework/Game.h"
#include "functional/framework/Trace.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMenuBar.h"
#include "game/session/GameSession.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/ImageCache.h"
#include "game/ui/PaintFunctions.h"
#include "game/ui/SkinColours.h"
#include "platform/Window.h"

namespace {

namespace keys = platform::keys;


} // namespace

EditorDialogBase::EditorDialogBase(int32_t id, IGViewBase* parent, Rect rect, std::string caption, bool modal,
                                   bool hasTitleButtons)
    : IGCaptionView(id, parent, rect, caption)
{
    TraceScope scope("EditorDialogBase::EditorDialogBase");
    // Dragging is clamped to the editor screen unless a derived class replaces moveBounds.
    moveBounds = editorScreenRect;
    setModal(modal);
    // Each lookup falls back to null when its source is missing, so derived dialogs must check
    // these pointers before use.
    gameState = theGame ? theGame->getCurrentState() : nullptr;
    gameSession = editorEnvironment ? editorEnvironment->gameSession : nullptr;
    database = gameSession ? gameSession->database : nullptr;
    restoreRect = rect;
    font = barFont;
    this->hasTitleButtons = hasTitleButtons;
    // The button rectangles must be computed before the button images below are created with them;
    // without title buttons both rectangles stay default.
    if (hasTitleButtons)
        placeTitleButtons();
    // The title icon starts with zero size, so the caption is drawn at x = 2 until setToolInfo
    // gives it a picture.
    titleImage = new (TRACKED("EditorDialogBase::EditorDialogBase IGImage"))
        IGImage(610, this, Rect{2, 2, 0, 0}, "");
    minimizeButton = new (TRACKED("EditorDialogBase::EditorDialogBase IGImage")) IGImage(4, this, minimizeRect, "");
    minimizeButton->setImage(loadImage("buttmini_norm.tga"));
    closeButton = new (TRACKED("EditorDialogBase::EditorDialogBase IGImage")) IGImage(5, this, closeRect, "");
    closeButton->setImage(loadImage("buttexit_norm.tga"));
    // Both buttons are always created, but they are hidden and inactive when the title bar has no
    // buttons.
    if (!hasTitleButtons) {
        for (IGImage* button : {closeButton, minimizeButton}) {
            button->setActive(false);
            button->setVisible(false);
        }
    }
}

// Editor input is turned back on only if this dialog could still be holding it off, that is, while
// it is modal or minimized.
EditorDialogBase::~EditorDialogBase()
{
    if (editorEnvironment && (modal || minimized))
        editorEnvironment->allowUserInput(true);
}

// The buttons sit flush right, measured from the absolute width; for a 400-pixel-wide dialog the
// minimize button starts at x 334 and the close button at x 366, each 31 by 32 pixels.
void EditorDialogBase::placeTitleButtons()
{
    Rect absolute;
    getAbsolutePosition(absolute);
    minimizeRect = Rect{absolute.width - 66, 2, 31, 32};
    closeRect = Rect{absolute.width - 34, 2, 31, 32};
}

void EditorDialogBase::setModal(bool on)
{
    modal = on;
    // Without the editor's frame there are no bars to switch.
    if (editorEnvironment)
        editorEnvironment->allowUserInput(!on);
}

void EditorDialogBase::onAnimate(int32_t, int32_t) {}

void EditorDialogBase::onPaint()
{
    TraceScope scope("EditorDialogBase::onPaint");
    PaintContext pc;
    // Colours given as hex literals are used exactly as they appear; the named ones come from the
    // skin colours.
    environment->getPaint(this, pc, viewportClip);
    const int32_t w = rect.width;
    const int32_t h = rect.height;
    fillRect(pc, Rect{0, 0, w, h}, PanelBackground);
    fillRect(pc, Rect{0, 0, w, titleHeight}, 0xF555);
    drawRect(pc, Rect{0, 0, w, h}, 0xF000);
    drawRect(pc, Rect{1, 1, w - 2, h - 2}, DialogInnerFrame);
    // The caption starts just right of the title icon, so it moves once setToolInfo sizes the
    // icon.
    const int32_t x = (titleImage ? titleImage->rect.width : 0) + 2;
    textout(pc, Point<int>{x, 8}, caption.c_str(), int32_t(caption.size()), font, 0xFFFF);
}

void EditorDialogBase::toggleMinimized()
{
    if (!minimized) {
        restoreRect = rect;
        // Minimizing keeps only the title strip plus the 2-pixel frame; with the default 34-pixel
        // title bar, the rectangle becomes 36 pixels tall whatever its height was before.
        rect = Rect{rect.x, rect.y, rect.width, titleHeight + 2};
        onPosition();
        // A minimized dialog releases the editor's input and shows its caption as the hint;
        // restoring makes it modal again even if it was created non-modal.
        setModal(false);
        hint = caption;
    } else {
        rect = restoreRect;
        onPosition();
        setModal(true);
        hint.clear();
    }
    minimized = !minimized;
}

bool EditorDialogBase::onPress(const Point<int>& p, int32_t key)
{
    TraceScope scope("EditorDialogBase::onPress");
    // Every press focuses the dialog and raises it to the top before anything else happens.
    environment->setFocus(this);
    moveTop();
    bool handled = true;
    if (key == keys::MouseLeft) {
        if (hasTitleButtons && rectContains(minimizeRect, p)) {
            toggleMinimized();
        } else {
            // A left press anywhere outside the minimize box, including the close box, starts a
            // drag; closing happens on release.
            dragStart = p;
            beginMouse();
        }
    } else {
        handled = IGCaptionView::onPress(p, key);
    }
    // The menu bar sees every press, whether or not the dialog handled it.
    if (editorEnvironment && editorEnvironment->menuBar)
        editorEnvironment->menuBar->onPress(p, key);
    return handled;
}

bool EditorDialogBase::onDrag(const Point<int>& p)
{
    TraceScope scope("EditorDialogBase::onDrag");
    if (getMouseOwner() == this)
        setNewPosition(p);
    return true;
}

bool EditorDialogBase::onRelease(const Point<int>& p, int32_t key)
{
    if (key != keys::MouseLeft) {
        TraceScope scope("EditorDialogBase::onRelease");
        return IGCaptionView::onRelease(p, key);
    }
    // Releases that arrive without this dialog owning the mouse are swallowed without moving it.
    if (getMouseOwner() != this)
        return true;
    if (hasTitleButtons && rectContains(closeRect, p)) {
        // After delete this, the method returns at once and touches no member.
        delete this;
        return true;
    }
    TraceScope scope("EditorDialogBase::onRelease");
    setNewPosition(p);
    endMouse();
    return true;
}

void EditorDialogBase::setNewPosition(const Point<int>& point)
{
    TraceScope scope("EditorDialogBase::setNewPosition");
    // A fixed dialog ignores drags entirely, while the drag and release handlers still report the
    // event as handled.
    if (fixedPosition)
        return;
    Rect r;
    getAbsolutePosition(r);
    // The offset of the pointer from dragStart is added to the absolute position, so the grab
    // point stays under the cursor.
    r.x += point.x - dragStart.x;
    r.y += point.y - dragStart.y;
    if (r.x < moveBounds.x)
        r.x = moveBounds.x;
    if (r.y < moveBounds.y)
        r.y = moveBounds.y;
    // The width and height of moveBounds serve as the right and bottom limits; with bounds
    // {0,0,800,600} and a 300-wide dialog, x = 550 gives 550 + 300 > 800, so x becomes 500.
    if (r.x + r.width > moveBounds.width)
        r.x = moveBounds.width - r.width;
    if (r.y + r.height > moveBounds.height)
        r.y = moveBounds.height - r.height;
    rect = r;
    onPosition();
    // The button boxes follow the new width, because their hit tests read minimizeRect and
    // closeRect.
    if (hasTitleButtons)
        placeTitleButtons();
}

void EditorDialogBase::setToolInfo(std::string iconFileName, std::string statusText)
{
    TraceScope scope("EditorDialogBase::setToolInfo");
    IGImageResource* picture = loadImage(iconFileName);
    // If the icon cannot be loaded, nothing changes, not even the status bar.
    if (!picture)
        return;
    titleImage->setImage(picture);
    SurfaceDesc desc;
    picture->getInfo(desc);
    // The icon takes the picture's own width and the title bar's height, which moves the caption
    // to the right of it.
    titleImage->rect = Rect{titleImage->rect.x, titleImage->rect.y, int32_t(desc.width), titleHeight};
    titleImage->onPosition();
    titleImage->setVisible(true);
    resetEditorStatusbarTool(iconFileName);
    setEditorStatusbarText(statusText);
}
