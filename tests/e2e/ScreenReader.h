// Reads an X display's pixels in this process: a run that waits for a pixel
// looks four times a second, and a screenshot tool took a second of a busy
// machine for each look.
#pragma once

#include <string>

// The colour of the display's pixel at (x, y) as "#RRGGBB"; empty when it
// cannot be read.
std::string displayPixel(const std::string& display, int x, int y);

// Closes this run's connection to the display, before its server stops.
void forgetDisplay(const std::string& display);
