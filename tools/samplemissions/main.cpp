// Writes the sample documents beside the packed game data: "samplemap.ca",
// an infinite map, and "sample.ca", a mission on the same map. Both are
// saved by the editor's own map file writer from an editor brought up
// without a window, so they always match what the editor reads; their
// thumbnails are drawn by the editor's own screenshot on an off-screen
// drawing device.
//
//   samplemissions <zk3.ca> <output folder>
//
// The log goes to samplemissions.log in the output folder; a failure says so
// on standard error and exits with 1.
#include "functional/framework/Game.h"
#include "functional/fs/FSCoolArchive.h"
#include "functional/fs/FSRootSystem.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/DataCache.h"
#include "game/console/RegisterCommands.h"
#include "game/core/CommandMap.h"
#include "game/main/Configuration.h"
#include "game/main/DisplayDevice.h"
#include "game/main/Startup.h"
#include "game/mapview/AnimationSlot.h"
#include "game/mapview/MapViewHooks.h"
#include "game/session/GameSession.h"
#include "game/state/EIGMapView.h"
#include "game/state/EditInGameState.h"
#include "game/state/MapFiles.h"
#include "tools/samplemissions/SampleDocuments.h"
#include "zk3archive/Archive.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// An empty archive, as the options dialog makes one before the first save.
bool createEmptyArchive(const fs::path& path)
{
    std::error_code ec;
    fs::remove(path, ec);
    ArchiveSystem* system = nullptr;
    if (!getArchiveSystem(&system))
        return false;
    Archive* archive = nullptr;
    const bool made = system->createArchive(path.string().c_str(), &archive);
    if (made) {
        archive->commit();
        archive->release();
    }
    system->release();
    return made;
}

bool fail(const std::string& what, const fs::path& log)
{
    std::fprintf(stdout, "samplemissions: %s (see %s)\n", what.c_str(), log.string().c_str());
    return false;
}

// The editor's thumbnail of the map around the world point; false when
// nothing could be drawn, which leaves the thumbnail black.
bool takeThumbnail(EditInGameState& editor, const float centre[2])
{
    if (EIGMapView* view = editor.getMapView())
        view->setScrollPosition(centre);
    // The day light the map is lit with comes from a frame's underlay.
    editor.drawViewUnderlay();
    makeScreenShot();
    for (uint32_t pixel : thumbnailBuffer)
        if (pixel & 0xFFFFFF)
            return true;
    return false;
}

bool writeDocuments(const fs::path& folder, const fs::path& log)
{
    executeCommand(startLines[0]);
    executeCommand(startLines[1]);
    EditInGameState* editor = currentEditState();
    GameSession* session = currentGameSession();
    if (!editor || !session)
        return fail("the editor did not start on the game data", log);

    if (!buildSampleMap(*editor, *session))
        return fail("the sample map could not be generated", log);
    float middle[2];
    cellToMapPixel(middle, float(SampleMapSize / 2), float(SampleMapSize / 2));
    if (!takeThumbnail(*editor, middle))
        return fail("the sample map's thumbnail could not be drawn", log);
    const fs::path map = folder / SampleMapFile;
    if (!createEmptyArchive(map) || !saveZK3Map(map.string(), SampleMapName, SampleSection, 0))
        return fail("could not write " + map.string(), log);

    const RecordHandle player = buildSampleMission(*editor, *session);
    if (!player)
        return fail("the sample mission could not be set up", log);
    const int32_t record = editor->getPlayerIndex(player);
    const StartPosition& start = editor->players[size_t(record)].startPos;
    const float home[2] = {start.x, start.y};
    if (!takeThumbnail(*editor, home))
        return fail("the sample mission's thumbnail could not be drawn", log);
    const fs::path mission = folder / SampleMissionFile;
    if (!createEmptyArchive(mission) || !saveZK3Map(mission.string(), SampleMissionName, SampleSection, player))
        return fail("could not write " + mission.string(), log);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: samplemissions <zk3.ca> <output folder>\n");
        return 1;
    }
    const fs::path folder = argv[2];
    const fs::path log = folder / "samplemissions.log";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!std::freopen(log.string().c_str(), "w", stderr)) {
        std::fprintf(stdout, "samplemissions: cannot write %s\n", log.string().c_str());
        return 1;
    }
    // No window: the documents are made headless, drawn off screen.
    ::setenv("ZK3_HEADLESS", "1", 1);
    setDefaultConfiguration();
    theConfiguration.refresh = -1;
    registerCommands();

    ArchiveSystem* system = nullptr;
    Archive* data = nullptr;
    if (!getArchiveSystem(&system) || !system->openArchive(argv[1], &data)) {
        std::fprintf(stdout, "samplemissions: cannot open the game data %s\n", argv[1]);
        if (system)
            system->release();
        return 1;
    }
    system->release();
    theDataCache().setArchive(data);
    theRootSystem = new FSRootSystem();
    theRootSystem->mount(new FSCoolArchive(data));
    theGame = new Game(nullptr);
    installMapViewHooks();

    const bool written = videoCreateDevice() ? writeDocuments(folder, log)
                                             : fail("no drawing device for the thumbnails", log);

    delete theGame;
    theGame = nullptr;
    delete thePainterEnvironment;
    thePainterEnvironment = nullptr;
    videoDestroyDevice();
    theDataCache().clear();
    theDataCache().setArchive(nullptr);
    delete theRootSystem;
    theRootSystem = nullptr;
    return written ? 0 : 1;
}
