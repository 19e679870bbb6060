// Reads an X display's pixels in this process: a run that waits for a pixel
// looks four times a second, and a screenshot tool took a second of a busy
// machine for each look.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The colour of the display's pixel at (x, y) as "#RRGGBB"; empty when it
// cannot be read.
std::string displayPixel(const std::string& display, int x, int y);

// Everything the display shows, a 32-bit word per pixel (its colour bits
// only), row after row; empty when it cannot be read.
std::string displayImage(const std::string& display);

// Writes everything the display shows to a PNG file (8-bit RGB); false when
// the screen cannot be read or the file not written.
bool saveDisplayPng(const std::string& display, const std::string& file);

// How many pixels two pictures of displayImage differ in; every pixel when
// their sizes differ.
size_t differingPixels(const std::string& a, const std::string& b);

// The pixels a screen changes on its own (moving water, a grazing sheep, a
// flag), each with the colours it was seen to take: an input's change shows
// in colours the pixel never took by itself, or in pixels that never moved.
class OwnMotion {
public:
    // Every pixel that differs between two looks with no input between them
    // moves on its own, in both its colours. Looks of another size than the
    // last ones start afresh.
    void learn(const std::string& a, const std::string& b);
    // For pixels already known to move: the colour a look showed and the next
    // one replaced was one of the motion's (an input's colour stays).
    void learnReplaced(const std::string& earlier, const std::string& later);
    // True when the pixel at `index` is known to take `colour` by itself.
    bool explains(size_t index, uint32_t colour) const;
    void clear();

private:
    static constexpr size_t Colours = 8;
    void add(size_t index, uint32_t colour);
    std::vector<std::array<uint32_t, Colours>> colours_;
    std::vector<uint8_t> counts_, next_;
};

// How many pixels differ between two looks of displayImage when the screen's
// own motion is left out: a pixel counts unless `motion` explains both its
// colours. Every pixel when their sizes differ.
size_t changedPixels(const std::string& from, const std::string& to, const OwnMotion& motion);

// Closes this run's connection to the display, before its server stops.
void forgetDisplay(const std::string& display);
