/*
 * Hands out ZipArchiveSystem::instance() after adding a reference that the caller must release.
 */
#include "zk3archive/Archive.h"

#include "ZipArchiveSystem.h"

extern "C" bool getArchiveSystem(ArchiveSystem** system)
{
    if (!system)
        return false;
    ZipArchiveSystem& instance = ZipArchiveSystem::instance();
    instance.addRef();
    *system = &instance;
    return true;
}
