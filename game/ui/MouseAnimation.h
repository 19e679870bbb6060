// The animated mouse cursor: small programs of 32-bit words that set frame
// numbers, sleep, loop and halt, stepped five times a second; each frame
// names a picture "rscursor%04x" brought into the driver's cursor surface.
#pragma once

#include <cstdint>

class ArchiveEntry;

struct MouseAnimationData {
    uint32_t animationCount = 0;
    uint32_t* offsets = nullptr;  // animationCount program offsets, in words
    uint32_t wordCount = 0;
    uint32_t* program = nullptr;  // wordCount words
};

struct MouseAnimationState {
    int32_t position = -1;  // next word; -1 once halted or before a start
    uint8_t counters[8] = {};
    uint8_t events[2] = {};
    uint8_t sleep = 0;
    uint16_t rate = 5;
    double stepTime = 0;
    uint32_t frame = 0;     // 0 names no picture
    int32_t running = -1;
};

extern MouseAnimationData mouseAnimationData;
extern MouseAnimationState mouseAnimationState;

// Seconds from the tick counter.
double mouseAnimationNow();

// Clears the registers: no position, frame 0, step time now, rate 5, nothing running.
void resetMouseAnimation();
// Reads the index table and the program; a damaged entry is refused with a
// log line and leaves the data empty. Replaces what was loaded before.
bool loadMouseAnimation(ArchiveEntry* entry);
void freeMouseAnimation();

void startMouseAnimation(int32_t animation);
// Runs the program's steps due by now, five a second.
void stepMouseAnimation(double now);
int32_t getMouseAnimation();

// Runs the program from its position until a sleep or a halt. A word
// outside the program, or a run longer than the program, halts it.
void runMouseAnimationProgram();
