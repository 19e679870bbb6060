// The packed sample data with a temporary folder mounted over it, so that
// fixture descriptions load beside the real pictures, fonts and texts; and a
// root view for the dialogs.
#pragma once

#include "functional/dialog/DialogSymbolTable.h"
#include "functional/framework/Log.h"
#include "functional/fs/FSFolderArchive.h"
#include "game/ui/IGViewEnvironment.h"

#include "fixtures/PackedSampleData.h"
#include "fixtures/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

class DialogRig : public testing::Test {
protected:
    DialogRig()
    {
        theRootSystem->mount(new FSFolderArchive(folder.path().string().c_str()));
        clearDialogSymbols();
        // The first line a process logs brings the system report; have it now,
        // outside any captured log.
        logPrintf("%s", "");
    }
    ~DialogRig() override
    {
        clearDialogSymbols();
        while (root.firstChild)
            delete root.firstChild;
    }
    // Writes a description kept with LF line ends as the CR LF file it is.
    void writeDescription(const std::string& name, const std::string& lfText) const
    {
        std::string text;
        for (char c : lfText) {
            if (c == '\n')
                text += '\r';
            text += c;
        }
        TempFolder::write(folder.file(name), text);
    }
    static int childCount(const IGViewBase* view)
    {
        int n = 0;
        for (IGViewBase* child = view->firstChild; child; child = child->next)
            ++n;
        return n;
    }

    PackedSampleData data;
    TempFolder folder;
    IGViewEnvironment root{{0, 0, 800, 600}};
};
