#include "zk3archive/Archive.h"

extern "C" bool getArchiveSystem(ArchiveSystem** system)
{
    if (system)
        *system = nullptr;
    return false;
}
