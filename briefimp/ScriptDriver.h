// The importer without a window: one command a line from a script file,
// each acting as the user's action on the dialog would. Message boxes are
// written to standard error as "[caption] text", the list's rows to standard
// output as "row N: TEXT".
//   select N | open PATH | drop PATH | slider N | save | delete | preview OUT.tga | quit
#pragma once

#include <string>

// Exit codes besides 0: an action failed (the run still went to the end), or
// the command line or a script line is not understood (the run stops there).
constexpr int ScriptFailed = 1;
constexpr int ScriptUsageError = 2;

// Runs the script; the program's exit code.
int runScript(const std::string& scriptPath, const std::string& backgroundPath);

// Writes a picture as an uncompressed 32-bit TGA, rows bottom-up.
class BriefImage;
bool writeTgaFile(const std::string& path, const BriefImage& image);
