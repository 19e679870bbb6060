// The packed sample data, mounted as the root file system the way the editor
// mounts it at start-up, for benchmarks that run on it.
#pragma once

#include "functional/fs/FSCoolArchive.h"
#include "functional/fs/FSRootSystem.h"
#include "zk3archive/Archive.h"

#include <string>

// Answers the opened archive (image caches read it too), or null with `error`
// naming the file that could not be opened.
inline Archive* mountSampleArchive(std::string& error)
{
    const std::string path = std::string(ZK3_BINARY_DIR) + "/data/zk3.ca";
    ArchiveSystem* system = nullptr;
    Archive* archive = nullptr;
    if (!getArchiveSystem(&system) || !system->openArchive(path.c_str(), &archive)) {
        error = "cannot open " + path;
        return nullptr;
    }
    system->release();
    theRootSystem = new FSRootSystem();
    theRootSystem->mount(new FSCoolArchive(archive));
    return archive;
}
