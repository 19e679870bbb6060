// The lowercased names of one folder's entries that match a wildcard pattern,
// sorted once when made. Plain sub-folders are left out; nothing recurses.
#pragma once

#include "functional/fs/FSDirectory.h"

#include <string>
#include <vector>

class FSFolderArchive;

class FSSnapshot : public FSDirectory {
public:
    // owner may be null: the pattern alone is then the search path. A null
    // pattern means "*.*". Scans at once.
    FSSnapshot(FSFolderArchive* owner, const char* pattern, int32_t order);

    void scan() override;
    const char* getName(unsigned index) override;
    int32_t getCount() override;
    FSDirectory* clone() override;

    const std::string& getSearchPath() const { return searchPath; }
    int32_t getOrder() const { return order; }

private:
    FSSnapshot(FSFolderArchive* owner, const std::string& searchPath, int32_t order);

    FSFolderArchive* owner;
    std::vector<std::string> names;
    std::string searchPath;
    int32_t order;
};
