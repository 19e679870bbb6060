// Drives the modal loops of the prompt and the choosers from inside: on every
// pass of the main loop it runs the next step of its script (a step queues
// input for the next pass or looks at what is open). A loop still running
// long after the script ran out is a failure: the open modal dialog is then
// deleted, so that the test ends instead of hanging. ModalEditor is the
// started editor these loops run in.
#pragma once

#include "fixtures/StartedEditor.h"
#include "functional/framework/Game.h"
#include "functional/gamestate/GameState.h"
#include "game/dialogs/IGEditMessageBox.h"
#include "game/state/IGMessageBoxView.h"
#include "game/ui/IGViewEnvironment.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>

class ModalScript : public GameState {
public:
    using Step = std::function<void()>;

    explicit ModalScript(std::deque<Step> steps = {}) : GameState(97), steps(std::move(steps))
    {
        setModalMessageBoxLoop(true);
        theGame->registerEventReceiver(0, 6, this);
    }
    ~ModalScript() override
    {
        theGame->unregisterEventReceiver(0, 6, this);
        setModalMessageBoxLoop(false);
    }
    void event(uint32_t, int32_t type, int32_t) override
    {
        if (type != 65)
            return;
        if (steps.empty()) {
            if (++idlePasses > 50 && currentEnvironment) {
                ADD_FAILURE() << "a modal loop outlived its script";
                idlePasses = 0;
                delete currentEnvironment->childFromID(MODAL_DIALOG_ID);
            }
            return;
        }
        // Taken off first: a step may open a second modal loop that runs the rest.
        Step step = std::move(steps.front());
        steps.pop_front();
        step();
    }

    // Input as the window would queue it.
    static void key(int32_t code)
    {
        theGame->postEvent(0, 1, code);
        theGame->postEvent(0, 2, code);
    }
    static void type(const std::string& text)
    {
        for (char c : text)
            theGame->postEvent(0, 6, int32_t(uint8_t(c)));
    }
    static void clickAt(int32_t x, int32_t y)
    {
        theGame->postEvent(0, 3, int32_t(uint32_t(y) << 16 | uint32_t(x)));
        theGame->postEvent(0, 1, platform::keys::MouseLeft);
        theGame->postEvent(0, 2, platform::keys::MouseLeft);
    }
    // A click in the middle of a view, wherever it lies on the screen.
    static void click(IGViewBase* view)
    {
        ASSERT_NE(view, nullptr);
        Rect r;
        view->getAbsolutePosition(r);
        clickAt(r.x + r.width / 2, r.y + r.height / 2);
    }
    template <typename T>
    static T* openDialog()
    {
        return currentEnvironment ? dynamic_cast<T*>(currentEnvironment->childFromID(MODAL_DIALOG_ID)) : nullptr;
    }

    std::deque<Step> steps;
    int idlePasses = 0;
};

// The editor brought up on a 1,024 x 768 display, where the modal dialogs open.
struct ModalEditor : StartedEditor {
    void SetUp() override
    {
        StartedEditor::SetUp();
        theConfiguration.width = 1024;
        theConfiguration.height = 768;
        runStartLines();
        ASSERT_NE(editor(), nullptr);
    }
};
