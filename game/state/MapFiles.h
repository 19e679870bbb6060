// Saving and loading a map or mission as one save of an archive file: the
// header and thumbnail entries, then the game session's entries. Neither
// operation loses what the user has: a save that fails leaves the file as it
// was, a file that cannot be loaded leaves the current map alone.
#pragma once

#include "game/db/DataBase.h"
#include "game/savegame/MapHeader.h"

#include <string>

class Archive;
class GameSession;
class IGOwnerImageResource;

void makeMapHeader(MapHeader& header, const std::string& mapName, RecordHandle player, const GameSession& session);
// Draws the map at the main map view's scroll position into a 120 x 90 view
// over the top-left corner of the back buffer and reads it into
// thumbnailBuffer. Needs the editor as the current game state; without a
// readable screen the thumbnail stays all zero. The next frame repaints.
void makeScreenShot();
// The thumbnail as the list shows it: 120 x 90 ARGB4444 pixels with full
// alpha into an image opened with that size.
void convertScreenShot(const uint32_t* pixels, IGOwnerImageResource* image);

// The session's entries of the editor's document, into or out of an open
// archive; loading then runs the map checks, clears the undo record and shows
// the first player's start. Neither commits or rolls back.
bool saveSessionDocument(const char* section, Archive* archive, const MapHeader* header);
bool loadSessionDocument(const char* section, Archive* archive, const MapHeader* header);

// The archive must exist: it is opened for update, never created. True when
// the whole document was committed; else the file is as it was.
bool saveZK3Map(const std::string& path, const std::string& mapName, const std::string& section, RecordHandle player);
// True when the save was read into the session.
bool loadZK3Map(const char* path, const char* section, const MapHeader& header, std::string mapName);
