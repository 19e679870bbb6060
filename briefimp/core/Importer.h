// The importer's process-wide state and its dialog's dispatch: the canvas, the
// working image and the background, the archive system, the listed missions
// and the picture file name, driven by the dialog's events.
#pragma once

#include "briefimp/core/BriefImage.h"
#include "briefimp/core/ImporterHost.h"
#include "briefimp/core/MissionArchiveInfo.h"

#include <zk3archive/Archive.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

constexpr int32_t previewWidth = 428;
constexpr int32_t previewHeight = 388;
constexpr int sliderMinimum = -127;
constexpr int sliderMaximum = 128;
constexpr int sliderPage = 16;

constexpr const char messageCaption[] = "Hearthvale";

enum class DialogEvent {
    Init,              // the dialog was made
    SelectionChanged,  // the list's selection changed
    DeleteImage,       // "Delete Image"
    LoadImage,         // "Load Missingbriefing"
    Save,              // "Save"
    Close,             // "Quit", Escape, the close box
    Destroy,           // the dialog goes away
    Slider,            // the slider moved or was released
    Activate,          // the dialog's activation changed
    Paint,             // the dialog was painted
    DropFile,          // a file was dropped: the event's path
};

struct Importer {
    explicit Importer(ImporterHost& host) : host(host) {}
    ~Importer();
    Importer(const Importer&) = delete;
    Importer& operator=(const Importer&) = delete;

    ImporterHost& host;
    std::unique_ptr<BriefImage> canvas;
    std::unique_ptr<BriefImage> working;
    std::unique_ptr<BriefImage> background;
    ArchiveSystem* archives = nullptr;
    std::map<int32_t, MissionArchiveInfo> missions;
    std::string imageFileName;
    bool closed = false;
    // How the archive system is obtained; tests put a failing one in place.
    bool (*obtainArchiveSystem)(ArchiveSystem**) = getArchiveSystem;
};

// Makes the canvas and the working image and reads the background. False,
// after its message, when the program cannot go on.
bool startImporter(Importer& importer, const std::string& backgroundPath);

// The dialog's procedure: true when the event was handled as the dialog's own.
bool importDialogProc(Importer& importer, DialogEvent event, const std::string& path = {});

// The record of the selected row, or null when no row is selected.
MissionArchiveInfo* selectedMission(Importer& importer);
