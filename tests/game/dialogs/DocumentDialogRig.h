// The editor brought up on the packed sample data with its frame, a display
// size of our choosing, and clicks delivered through the root view.
#pragma once

#include "fixtures/StartedEditor.h"
#include "game/state/BoxAnswerer.h"
#include "functional/fs/FSFolderArchive.h"
#include "game/editor/EditorEnvironment.h"
#include "game/editor/EditorMenuBar.h"
#include "game/editor/EditorStatusBar.h"
#include "game/editor/EditorToolBar.h"
#include "game/state/IGMessageBoxView.h"
#include "game/state/IGPlayEnvironment.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGImage.h"

#include "fixtures/TempFolder.h"
#include "platform/Window.h"

#include <string>

struct DocumentDialogRig : StartedEditorState {
    void SetUp() override
    {
        StartedEditorState::SetUp();
        // An assertion inside the base setup only returns from it, so a fatal failure there is
        // checked here.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(editorEnvironment, nullptr);
        // Tests start on a 1024 x 768 display; setDisplay only writes the configuration, so it
        // must be called before a dialog is placed.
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
        // All three bars have to be active.
        return editorEnvironment->menuBar->active && editorEnvironment->toolBar->active &&
               editorEnvironment->statusBar->active;
    }
    void clickAt(Point<int> at, int32_t key = platform::keys::MouseLeft)
    {
        // Move, press, a drag to the same point and a release make one click that does not move
        // anything.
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
        // The click lands in the view's centre: a view at {100, 50, 300, 200} is clicked at (250,
        // 150).
        clickAt({r.x + r.width / 2, r.y + r.height / 2});
    }
    template <typename T>
    T* dialog(int32_t id) const
    {
        // The result is null when no child has that ID or the child is not a T.
        return dynamic_cast<T*>(root()->childFromID(id));
    }
    // Files here are found before the packed data's.
    void mountFolder()
    {
        theRootSystem->mount(new FSFolderArchive(folder.path().string().c_str()));
    }

    TempFolder folder;
};
