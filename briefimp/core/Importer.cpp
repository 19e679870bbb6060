/*
 * Sets up the importer's images and routes each dialog event to the mission list, briefing-entry
 * and user-image routines. Init obtains the archive system and fills the list. Selection, Save and
 * Delete act on the record whose key equals the selected row. Destroy releases the archive system
 * and clears the pointer, so the destructor releases it only when Destroy never ran.
 */
#include "briefimp/core/Importer.h"

#include "briefimp/core/BriefingEntries.h"
#include "briefimp/core/MissionList.h"
#include "briefimp/core/UserImage.h"

#include <new>

Importer::~Importer()
{
    if (archives)
        archives->release();
}

bool startImporter(Importer& importer, const std::string& backgroundPath)
{
    try {
        importer.canvas = std::make_unique<BriefImage>();
        importer.working = std::make_unique<BriefImage>();
        importer.background = std::make_unique<BriefImage>();
    } catch (const std::bad_alloc&) {
        // On an allocation failure the canvas and working image are dropped, so the check below
        // reports the failure.
        importer.canvas.reset();
        importer.working.reset();
    }
    if (!importer.canvas || !importer.canvas->create(0, 0, previewWidth, previewHeight) || !importer.working ||
        !importer.working->create(0, 0, previewWidth, previewHeight)) {
        importer.host.showMessage("couldn't create the preview images", true);
        return false;
    }
    importer.background->loadTga(backgroundPath.c_str());
    if (!importer.background->pixels) {
        importer.host.showMessage("couldn't load ./resource/background.tga", true);
        return false;
    }
    return true;
}

MissionArchiveInfo* selectedMission(Importer& importer)
{
    int row = importer.host.selectedRow();
    if (row < 0)
        return nullptr;
    auto found = importer.missions.find(row);
    // Rows and keys agree because mission keys are numbered 0, 1, 2 in the order missions were
    // added, and rows are listed in key order.
    return found == importer.missions.end() ? nullptr : &found->second;
}

bool importDialogProc(Importer& importer, DialogEvent event, const std::string& path)
{
    switch (event) {
    case DialogEvent::Init:
        if (!importer.obtainArchiveSystem(&importer.archives) || !importer.archives) {
            // Cleared so that later events and the destructor see no archive system.
            importer.archives = nullptr;
            importer.host.showMessage("Internal error ( archivesystem)", true);
            return false;
        }
        fillMissionList(importer);
        return true;
    case DialogEvent::SelectionChanged:
        if (MissionArchiveInfo* record = selectedMission(importer)) {
            // Same as showBriefingImage: the repaint shows whatever the load left, a picture or a
            // transparent image.
            loadBriefingImage(importer, *record);
            importer.host.invalidatePreview();
        }
        return false;
    case DialogEvent::DeleteImage:
        if (MissionArchiveInfo* record = selectedMission(importer))
            deleteBriefingImage(importer, *record);
        return false;
    case DialogEvent::LoadImage: {
        std::string chosen;
        if (importer.host.chooseImageFile(chosen)) {
            importer.imageFileName = chosen;
            loadUserImage(importer);
        }
        return false;
    }
    case DialogEvent::Save:
        if (MissionArchiveInfo* record = selectedMission(importer))
            saveBriefingImage(importer, *record);
        return false;
    case DialogEvent::Close:
        // Only Init, Close and Destroy report the event as handled.
        importer.closed = true;
        return true;
    case DialogEvent::Destroy:
        if (importer.archives) {
            importer.archives->release();
            importer.archives = nullptr;
        }
        importer.closed = true;
        return true;
    case DialogEvent::Slider:
        adjustImageAlpha(importer, importer.host.sliderPosition());
        return false;
    case DialogEvent::Activate:
    case DialogEvent::Paint:
        importer.host.invalidatePreview();
        return false;
    case DialogEvent::DropFile:
        importer.imageFileName = path;
        loadUserImage(importer);
        return false;
    }
    return false;
}
