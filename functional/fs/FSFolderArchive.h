// A folder on disk standing in the mount list; its files are FSDiskFiles.
#pragma once

#include "functional/fs/FSArchive.h"

#include <string>

class FSFolderArchive : public FSArchive {
public:
    // The path is kept exactly as given.
    explicit FSFolderArchive(const char* path);

    // Opens path\name-after-last-colon for reading. Names that climb out of
    // the folder with ".." are refused; a name missing as written is looked up
    // again case-insensitively.
    FSFile* open(const char* name) override;
    // Creates (or empties) path\name for reading and writing; the tag is kept.
    FSFile* create(const char* name) override;
    FSDirectory* makeSnapshot(const char* pattern, int32_t order) override;

    const std::string& getPath() const { return path; }

private:
    std::string path;
};
