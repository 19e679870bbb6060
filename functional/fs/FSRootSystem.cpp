/*
 * Keeps the owned archives in mount order. Lookups walk them newest first, and the destructor
 * deletes them in that same newest-first order.
 */
#include "functional/fs/FSRootSystem.h"

#include "functional/fs/FSArchive.h"
#include "functional/fs/FSFile.h"
#include "functional/framework/Log.h"

#include <algorithm>

FSRootSystem* theRootSystem = nullptr;

FSRootSystem::FSRootSystem() = default;

FSRootSystem::~FSRootSystem()
{
    for (auto it = archives.rbegin(); it != archives.rend(); ++it)
        delete *it;
}

void FSRootSystem::mount(FSArchive* archive)
{
    // A second entry of one archive would be deleted twice.
    if (!archive || std::find(archives.begin(), archives.end(), archive) != archives.end())
        return;
    archives.push_back(archive);
}

FSFile* FSRootSystem::open(const char* name)
{
    if (!name)
        return nullptr;
    // The first archive that answers wins, so a later mount hides an earlier one's file of the
    // same name.
    for (auto it = archives.rbegin(); it != archives.rend(); ++it) {
        if (FSFile* file = (*it)->open(name))
            return file;
    }
    logDataMissing(5, name);
    return nullptr;
}
