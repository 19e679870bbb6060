// The importer without a window: one command a line from a script file,
// each acting as the user's action on the dialog would. Message boxes are
// written to standard error as "[caption] text", the list's rows to standard
// output as "row N: TEXT".
//   select N | open PATH | drop PATH | slider N | save | delete | preview OUT.tga | quit
#pragma once

#include <string>

// Runs the script; the program's exit code.
int runScript(const std::string& scriptPath, const std::string& backgroundPath);

// Writes a picture as an uncompressed 32-bit TGA, rows bottom-up.
class BriefImage;
bool writeTgaFile(const std::string& path, const BriefImage& image);
