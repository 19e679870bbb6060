/*
 * Builds and runs the editor's message box. createMessageBox lays a full-screen IGMessageBoxView
 * over the parent and puts a centred panel inside it holding the caption, the wrapped text and the
 * buttons. displayModalMessageBox then keeps runModalLoop going until result turns nonzero. result
 * is set in three ways: a button notification, an Escape release, or the cancel shortcut key. The
 * caller reads result and deletes the box only when runModalLoop reports that the view is still
 * alive, because otherwise the box is already gone.
 */
#include "game/state/IGMessageBoxView.h"

#include "functional/framework/Game.h"
#include "functional/framework/Log.h"
#include "functional/framework/Trace.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/window/FwWindow.h"
#include "game/state/IGPlayEnvironment.h"
#include "game/state/StandardImages.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGStaticText.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/ImageCache.h"
#include "game/ui/PaintFunctions.h"
#include "game/ui/SkinColours.h"
#include "platform/MessageBox.h"
#include "platform/TerminationSignals.h"
#include "platform/Window.h"


// At the default of 175, the text field is 110 high (175 - 65) and has no frame; only heights
// above 300 frame it.
int32_t messageBoxHeight = 175;
bool showMessageBoxLogo = false;

namespace {

constexpr const char* BOX_FONT = "albertus_M_10";
// Set by setModalMessageBoxLoop; when it is set, modalLoopHasUser answers true before any window
// is examined.
bool forcedModalLoop = false;

} // namespace

bool modalLoopHasUser()
{
    if (forcedModalLoop)
        return true;
    // With no Game there is no window, and so no user.
    FwWindow* window = theGame ? theGame->getWindow() : nullptr;
    return window && window->getHandle() && !window->getHandle()->isHeadlessWindow();
}

bool runModalLoop(IGViewBase* view, const std::function<bool()>& done)
{
    // The guard follows the view's lifetime, so a view deleted during processEvents ends the loop
    // instead of being used afterwards.
    ViewLifeGuard guard(view);
    try {
        // done() runs only while the view is alive, since a callback such as the message box's
        // reads the view itself.
        while (guard.alive() && !done()) {
            theGame->processEvents();
            // Liveness is tested again because processEvents may already have removed the view;
            // only a live view is deleted here.
            if (platform::terminationRequested() && guard.alive()) {
                delete guard.get();
                return false;
            }
        }
    } catch (...) {
        delete guard.get();
        throw;
    }
    // After done() ends the loop this is true, and the caller still owns the view.
    return guard.alive();
}

namespace {

// A button as large as its picture, placed relative to the panel; anchored,
// it sits 10 pixels inside the panel's bottom-right corner.
void addPanelButton(IGViewBase* box, const Rect& panel, int32_t id, Point<int> at, const char* normal,
                    const char* down, bool anchored)
{
    // The picture's own size becomes the button's size.
    IGImageResource* picture = loadImage(normal);
    SurfaceDesc info{};
    picture->getInfo(info);
    const int32_t w = int32_t(info.width);
    const int32_t h = int32_t(info.height);
    if (anchored)
        at = Point<int>{panel.width - 10 - w, panel.height - 10 - h};
    auto* button = new (TRACKED("IGMessageBoxView::IGMessageBoxView IGCoolButton"))
        IGCoolButton(id, box, Rect{panel.x + at.x, panel.y + at.y, w, h}, "");
    button->standardPicture = picture;
    button->pressedPicture = loadImage(down);
    button->overlayPicture = loadImage("barov_glow.tga");
}

} // namespace

bool IGModalView::onPress(const Point<int>&, int32_t) { return true; }
bool IGModalView::onRelease(const Point<int>&, int32_t) { return true; }
bool IGModalView::onWheel(const Point<int>&, int32_t) { return true; }

void IGModalKeyView::onShortcut(char) {}

// result starts at 0 from its member initialiser; cancelKey is what onShortcut compares against.
IGMessageBoxView::IGMessageBoxView(IGViewBase* parent, const Rect& rect, char cancelKey)
    : IGModalKeyView(MESSAGE_BOX_VIEW_ID, parent, rect, ""), cancelKey(cancelKey)
{
}

void IGMessageBoxView::onNotify(IGViewBase* sender, int32_t code)
{
    TraceScope scope("IGMessageBoxView::onNotify");
    // The sender's id itself becomes the answer, so the OK button (id 1) answers 1 and Cancel (id
    // 2) answers 2; code 2 is the value IGPlayEnvironment.h names NOTIFY_CLICKED.
    if (sender && sender->id >= 1 && sender->id <= 4 && code == 2)
        result = sender->id;
}

void IGMessageBoxView::onPaint()
{
    PaintContext pc;
    // Nothing is painted without an environment or when getPaint fails.
    if (!environment || !environment->getPaint(this, pc, viewportClip))
        return;
    // Only the panel is painted, not the full-screen view. The 32-row band lies behind the
    // caption, which spans rows 8 to 30 of the panel.
    fillRect(pc, frame, 0xF333);
    fillRect(pc, Rect{frame.x, frame.y, frame.width, 32}, 0xF777);
    drawRect(pc, frame, 0xF000);
    // A second outline sits one pixel inside the outer one.
    drawRect(pc, Rect{frame.x + 1, frame.y + 1, frame.width - 2, frame.height - 2}, DialogInnerFrame);
}

bool IGMessageBoxView::onRelease(const Point<int>&, int32_t key)
{
    // Escape cancels even a box whose only button is OK.
    if (key == platform::keys::Escape)
        result = MESSAGE_BOX_CANCEL;
    return true;
}

void IGMessageBoxView::onShortcut(char key)
{
    if (key == cancelKey)
        result = MESSAGE_BOX_CANCEL;
}

void setModalMessageBoxLoop(bool on) { forcedModalLoop = on; }

bool isMessageBoxOpen()
{
    return currentEnvironment && currentEnvironment->childFromID(MESSAGE_BOX_VIEW_ID) != nullptr;
}

IGMessageBoxView* createMessageBox(IGViewBase* parent, const std::string& message, const std::string& title, int kind,
                                   char cancelKey)
{
    loadStandardImages();
    const int32_t width = screenWidth();
    const int32_t height = screenHeight();
    // The same height both centres the panel vertically and sizes the text field.
    const int32_t h = messageBoxHeight;
    // The view spans the whole screen so that its modal handlers catch input anywhere; only frame
    // is drawn as the panel.
    auto* box = new (TRACKED("displayModalMessageBox IGMessageBoxView"))
        IGMessageBoxView(parent, Rect{0, 0, width, height}, cancelKey);
    // Example: on an 800x600 screen with h = 175, the panel is (250, 212, 300, 175).
    box->frame = Rect{(width - MESSAGE_BOX_WIDTH) / 2, (height - h) / 2, MESSAGE_BOX_WIDTH, h};
    const Rect panel = box->frame;
    BitMapFont* font = loadFont(BOX_FONT);

    auto* caption = new (TRACKED("displayModalMessageBox IGStaticText"))
        IGStaticText(MESSAGE_BOX_TITLE_ID, box, Rect{panel.x + 12, panel.y + 8, 281, 23}, title);
    caption->textColor = 0xFFFF;
    caption->horizontalAlignment = 1;
    caption->verticalAlignment = 1;
    if (font)
        caption->font = font;

    auto* text = new (TRACKED("displayModalMessageBox IGEdit"))
        IGEdit(MESSAGE_BOX_TEXT_ID, box, Rect{panel.x + 25, panel.y + 45, 250, h - 65}, "");
    text->setMultiLine(true);
    text->setWrapMode(3);
    text->setActAsTextBox(true, true);
    text->setFontName(BOX_FONT, true);
    text->setTextString(message, true);
    text->setShadow(font, Point<int>{2, 2}, 0xF000);
    if (h > 300)
        text->setShowFrame(true, MessageFieldFrame);

    if (kind == 0) {
        addPanelButton(box, panel, MESSAGE_BOX_OK, Point<int>{0, 0}, "buttok_norm.tga", "buttok_down.tga", true);
        // The tall box frames its text: the frame ends above the OK button
        // in the corner instead of running under it.
        const IGViewBase* ok = box->childFromID(MESSAGE_BOX_OK);
        // Example: h = 400 and panel.y = 100 give a text bottom of 480. An OK button with a
        // 30-high picture sits at y 460, so the height becomes 454 - 145 = 309.
        if (text->showFrame && ok && ok->rect.y - 6 < text->rect.y + text->rect.height) {
            text->rect.height = ok->rect.y - 6 - text->rect.y;
            text->relayout();
        }
    } else if (kind == 1 || kind == 2) {
        // Fixed offsets from the panel's top-left, so the buttons do not move with
        // messageBoxHeight.
        addPanelButton(box, panel, MESSAGE_BOX_OK, Point<int>{42, 105}, "buttok_norm.tga", "buttok_down.tga", false);
        addPanelButton(box, panel, MESSAGE_BOX_CANCEL, Point<int>{240, 105}, "buttcanc_norm.tga", "buttcanc_down.tga",
                       false);
    }
    box->result = 0;
    if (box->environment)
        box->environment->setFocus(box);
    if (showMessageBoxLogo) {
        auto* logo = new (TRACKED("displayModalMessageBox IGImage"))
            IGImage(MESSAGE_BOX_LOGO_ID, box, Rect{panel.x + 5, panel.y + 5, 15, 16}, "");
        logo->setImage(loadImage("MM_smallLogo.tga"));
    }
    box->moveTop();
    return box;
}

int displayModalMessageBox(IGViewBase* parent, const std::string& message, const std::string& title, int kind,
                           char cancelKey)
{
    TraceScope scope("displayModalMessageBox");
    // Without a user, a parent or a Game, no view is built; the message is logged and the answer
    // is Cancel.
    if (!modalLoopHasUser() || !parent || !theGame) {
        char line[1024];
        platform::formatHeadlessMessage(line, sizeof line, message.c_str(), title.c_str());
        logPrintf("%s\n", line);
        return MESSAGE_BOX_CANCEL;
    }
    IGMessageBoxView* box = createMessageBox(parent, message, title, kind, cancelKey);
    // A box taken down with its tree answers as Escape would.
    if (!runModalLoop(box, [box] { return box->result != 0; }))
        return MESSAGE_BOX_CANCEL;
    // result is read before the box is deleted.
    const int answer = box->result;
    delete box;
    return answer;
}
