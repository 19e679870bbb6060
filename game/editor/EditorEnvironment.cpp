#include "game/editor/EditorEnvironment.h"

#include "game/editor/EditorMenuBar.h"
#include "game/state/FontCache.h"

EditorEnvironment* editorEnvironment = nullptr;
Rect editorScreenRect;
BitMapFont* barFont = nullptr;

void EditorEnvironment::allowUserInput(bool allow)
{
    for (IGViewBase* bar : {toolBar, statusBar, static_cast<IGViewBase*>(menuBar)})
        if (bar)
            bar->setActive(allow);
}

void loadBarFont()
{
    barFont = loadFont("albertus_M_10");
}

void resetEditorStatusbarTool(const std::string& iconFileName)
{
    if (editorEnvironment)
        editorEnvironment->statusToolIcon = iconFileName;
}

void setEditorStatusbarText(const std::string& text)
{
    if (editorEnvironment)
        editorEnvironment->statusText = text;
}
