// The editor brought up on the packed sample data with its frame, a display
// size of our choosing, and clicks delivered through the root view; plus an
// answerer that clicks a button of each modal message box that opens.
#pragma once

#include "fixtures/StartedEditor.h"
#include "functional/fs/FSFolderArchive.h"
#include "functional/gamestate/GameState.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMenuBar.h"
#include "game/editor/EditorStatusBar.h"
#include "game/editor/EditorToolBar.h"
#include "game/state/IGMessageBoxView.h"
#include "game/state/IGPlayEnvironment.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGImage.h"
#include "platform/Window.h"

#include "fixtures/TempFolder.h"

#include <deque>
#include <string>

struct DocumentDialogRig : StartedEditorState {
    void SetUp() override
    {
        StartedEditorState::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(editorEnvironment, nullptr);
        setDisplay(1024, 768);
    }
    static void setDisplay(uint32_t width, uint32_t height)
    {
        theConfiguration.width = width;
        theConfiguration.height = height;
    }
    IGPlayEnvironment* root() const { return state->getRootView(); }
    bool barsActive() const
    {
        return editorEnvironment->menuBar->active && editorEnvironment->toolBar->active &&
               editorEnvironment->statusBar->active;
    }
    void clickAt(Point<int> at, int32_t key = 0x100)
    {
        root()->postMove(at);
        root()->postPress(key);
        root()->postDrag(at);
        root()->postRelease(key);
    }
    void click(IGViewBase* view)
    {
        ASSERT_NE(view, nullptr);
        Rect r;
        view->getAbsolutePosition(r);
        clickAt({r.x + r.width / 2, r.y + r.height / 2});
    }
    template <typename T>
    T* dialog(int32_t id) const
    {
        return dynamic_cast<T*>(root()->childFromID(id));
    }
    // Files here are found before the packed data's.
    void mountFolder()
    {
        theRootSystem->mount(new FSFolderArchive(folder.path().string().c_str()));
    }

    TempFolder folder;
};

// Clicks the given button (1 OK, 2 Cancel) of every message box that opens
// during a pass of the main loop, one answer per box, and writes the boxes'
// texts down.
class ButtonAnswerer : public GameState {
public:
    explicit ButtonAnswerer(std::deque<int32_t> buttons) : GameState(97), buttons_(std::move(buttons))
    {
        setModalMessageBoxLoop(true);
        theGame->registerEventReceiver(0, 6, this);
    }
    ~ButtonAnswerer() override
    {
        theGame->unregisterEventReceiver(0, 6, this);
        setModalMessageBoxLoop(false);
    }
    void event(uint32_t, int32_t type, int32_t) override
    {
        if (type != 65 || !currentEnvironment)
            return;
        auto* box = dynamic_cast<IGMessageBoxView*>(currentEnvironment->childFromID(MESSAGE_BOX_VIEW_ID));
        if (!box || box->caption == "answered" || buttons_.empty())
            return;
        box->caption = "answered";
        if (auto* text = dynamic_cast<IGEdit*>(box->childFromID(MESSAGE_BOX_TEXT_ID)))
            texts.push_back(text->getText());
        IGViewBase* button = box->childFromID(buttons_.front());
        buttons_.pop_front();
        const int32_t x = button ? button->rect.x + button->rect.width / 2 : 0;
        const int32_t y = button ? button->rect.y + button->rect.height / 2 : 0;
        theGame->postEvent(0, 3, int32_t(uint32_t(y) << 16 | uint32_t(x)));
        theGame->postEvent(0, 1, platform::keys::MouseLeft);
        theGame->postEvent(0, 2, platform::keys::MouseLeft);
    }

    std::vector<std::string> texts;

private:
    std::deque<int32_t> buttons_;
};
