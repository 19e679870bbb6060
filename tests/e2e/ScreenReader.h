// Reads an X display's pixels in this process: a run that waits for a pixel
// looks four times a second, and a screenshot tool took a second of a busy
// machine for each look.
#pragma once

#include <cstddef>
#include <string>

// The colour of the display's pixel at (x, y) as "#RRGGBB"; empty when it
// cannot be read.
std::string displayPixel(const std::string& display, int x, int y);

// Everything the display shows, a 32-bit word per pixel (its colour bits
// only), row after row; empty when it cannot be read.
std::string displayImage(const std::string& display);

// How many pixels two pictures of displayImage differ in; every pixel when
// their sizes differ.
size_t differingPixels(const std::string& a, const std::string& b);

// Closes this run's connection to the display, before its server stops.
void forgetDisplay(const std::string& display);
