// The process-wide font cache: fonts read once by name from the ".fif"
// glyph table and its page files, kept until shut-down.
#pragma once

#include <string>

class BitMapFont;

// "arial9", loaded at start-up; views take it as their font. Null when it could not be read.
extern BitMapFont* defaultFont;
// The font of the bars, the panels and every editor dialog ("albertus_M_10"); null when it cannot be read.
// Kept here so that flushFonts() forgets it with the font it points to.
extern BitMapFont* barFont;

// The cached font of that name, read at the first request; null (remembered) when it cannot be read.
BitMapFont* loadFont(const std::string& name);
// Reads a font: the glyph table NAME.fif and the pages NAME_N.tga.raw.
BitMapFont* _loadFont(const char* name);
// Deletes every cached font and empties the cache.
void flushFonts();
