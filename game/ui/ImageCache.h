// One image resource per picture name for the whole run: any code may ask
// for a picture by name as often as it likes and gets the same object.
#pragma once

#include <string>

class IGImageResource;

// Never null; a missing picture is reported once and draws nothing.
IGImageResource* loadImage(const std::string& name);
// Deletes every cached resource; at shut-down.
void clearImageCache();
