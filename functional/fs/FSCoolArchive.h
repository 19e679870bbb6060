// A packed archive of the archive library standing in the mount list.
#pragma once

#include "functional/fs/FSArchive.h"

class Archive;

class FSCoolArchive : public FSArchive {
public:
    // Takes over the caller's reference and releases it on destruction.
    explicit FSCoolArchive(Archive* packedArchive);
    ~FSCoolArchive() override;

    // "tag:name" opens the entry (tag, name): the last four characters before
    // the first colon make the tag. A bare name opens the entry ("none", name).
    FSFile* open(const char* name) override;

private:
    Archive* packedArchive;
};
