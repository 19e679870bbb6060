// Writes the sample documents beside the packed game data: "samplemap.ca",
// an infinite map, and "sample.ca", a mission on the same map. Both are
// saved by the editor's own map file writer from an editor brought up
// without a window, so they always match what the editor reads.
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
#include "game/main/Startup.h"
#include "game/session/GameSession.h"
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
    const fs::path map = folder / SampleMapFile;
    if (!createEmptyArchive(map) || !saveZK3Map(map.string(), SampleMapName, SampleSection, 0))
        return fail("could not write " + map.string(), log);

    const RecordHandle player = buildSampleMission(*editor, *session);
    if (!player)
        return fail("the sample mission could not be set up", log);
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
    // No window and no display device: the documents are made headless.
    ::setenv("ZK3_HEADLESS", "1", 1);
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

    const bool written = writeDocuments(folder, log);

    delete theGame;
    theGame = nullptr;
    delete thePainterEnvironment;
    thePainterEnvironment = nullptr;
    theDataCache().clear();
    theDataCache().setArchive(nullptr);
    delete theRootSystem;
    theRootSystem = nullptr;
    return written ? 0 : 1;
}
