// The editor's one message box: a full-screen modal view with a panel in the
// middle holding a title, a word-wrapped message and OK or OK and Cancel
// buttons. displayModalMessageBox keeps the main loop running until the user
// answers.
#pragma once

#include "game/ui/IGCaptionView.h"

#include <functional>
#include <string>

constexpr int32_t MESSAGE_BOX_VIEW_ID = 60003;
constexpr int32_t MESSAGE_BOX_WIDTH = 300;
constexpr int32_t MESSAGE_BOX_OK = 1;
constexpr int32_t MESSAGE_BOX_CANCEL = 2;
constexpr int32_t MESSAGE_BOX_TITLE_ID = 668;
constexpr int32_t MESSAGE_BOX_TEXT_ID = 667;
constexpr int32_t MESSAGE_BOX_LOGO_ID = 666;

// Presses, releases and wheel turns that hit the view go nowhere.
class IGModalView : public IGCaptionView {
public:
    using IGCaptionView::IGCaptionView;
    bool onPress(const Point<int>& p, int32_t key) override;
    bool onRelease(const Point<int>& p, int32_t key) override;
    bool onWheel(const Point<int>& p, int32_t delta) override;
};

class IGModalKeyView : public IGModalView {
public:
    using IGModalView::IGModalView;
    virtual void onShortcut(char key);
};

class IGMessageBoxView : public IGModalKeyView {
public:
    IGMessageBoxView(IGViewBase* parent, const Rect& rect, char cancelKey);

    void onNotify(IGViewBase* sender, int32_t code) override;
    void onPaint() override;
    bool onRelease(const Point<int>& p, int32_t key) override;
    void onShortcut(char key) override;

    Rect frame{};
    int32_t result = 0;
    char cancelKey;
};

// Height of the panel; callers may change it around a call.
extern int32_t messageBoxHeight;
// While set every new box shows the small logo.
extern bool showMessageBoxLogo;

// Kind 0: OK; 1 and 2: OK and Cancel; others: no button. Answers 1 for OK,
// 2 for Cancel or Escape. Without a user (no window, or a headless one) the
// box is written as "[title] message" and answers 2 at once.
int displayModalMessageBox(IGViewBase* parent, const std::string& message, const std::string& title, int kind,
                           char cancelKey);
// The box as displayModalMessageBox shows it, the front child of parent.
IGMessageBoxView* createMessageBox(IGViewBase* parent, const std::string& message, const std::string& title, int kind,
                                   char cancelKey);
// True when the current root view has a message box as a direct child.
bool isMessageBoxOpen();
// Runs the modal loop even without a user window, for tests that answer the
// box with injected events.
void setModalMessageBoxLoop(bool on);

// The one modal loop of the message box, the text prompt and the choosers:
// passes of the main loop until done() holds or the view is gone (false then:
// someone deleted it, and its destructor cleared the guard). An exception
// leaving a pass deletes the view before it passes on, so that nothing modal
// stays behind; so does a program that is ending on a signal (false then).
bool runModalLoop(IGViewBase* view, const std::function<bool()>& done);
// True when a modal loop can reach a user: a window that is not headless, or
// a test that switched the loop on.
bool modalLoopHasUser();
