// Writes an archive without entries. The ZIP writer refuses to leave an empty
// archive on disk, but a created archive must exist even before its first
// commit, and a commit that deletes every entry must keep the file.
#pragma once

#include <string>

// Atomic: a temporary file beside the target, renamed over it. The comment
// carries the identifier (empty for none).
bool writeEmptyArchiveFile(const std::string& path, const std::string& comment);
