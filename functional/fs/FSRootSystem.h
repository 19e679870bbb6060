// The mount list through which every resource file is opened by name; later
// mounts hide files of the same name in earlier ones.
#pragma once

#include "functional/framework/TrackedHeap.h"

#include <vector>

class FSArchive;
class FSFile;

class FSRootSystem : public TrackedObject {
public:
    FSRootSystem();
    FSRootSystem(const FSRootSystem&) = delete;
    FSRootSystem& operator=(const FSRootSystem&) = delete;
    // Deletes every mounted archive, the last mounted first.
    virtual ~FSRootSystem();

    // Takes ownership. A null archive or one already mounted is ignored.
    void mount(FSArchive* archive);
    // Asks the archives from the last mounted to the first; a miss is reported
    // as missing data (code 5) and gives null. The file belongs to the caller.
    FSFile* open(const char* name);

private:
    std::vector<FSArchive*> archives;
};

// The process-wide root file system; null until start-up makes it.
extern FSRootSystem* theRootSystem;
