// The command words of animation programs and the one step function that runs
// them: words that show frames, wait, loop, set values and halt.
#pragma once

#include <cstdint>

constexpr uint32_t ANIMATION_HALT = 0x00000048;
constexpr uint32_t ANIMATION_NO_PROGRAM = 0xFFFFFFFF;
// Words one step may run: a program that loops without waiting cannot hang
// whoever steps it.
constexpr uint32_t ANIMATION_STEP_CAP = 256;

enum AnimationCommand : uint8_t {
    ANIM_SET_COUNTER = 'A',
    ANIM_COUNT_DOWN = 'C',
    ANIM_SET_VALUE = 'E',
    ANIM_FRAME = 'F',
    ANIM_PERIOD = 'P',
    ANIM_SLEEP = 'S',
    ANIM_HALT = 'H',
};

struct AnimationRegisters {
    uint32_t position = 0;  // the next word, an index into the pool
    uint8_t counters[8] = {};
    uint8_t values[2] = {};
    uint32_t frame = 0;
    uint16_t period = 0;
    uint32_t wait = 0;      // further steps the last sleep asks for
};

enum class AnimationStop {
    Sleep,     // position is the word after the sleep
    Halt,
    OutOfPool, // the position left the pool
    Cap,       // ANIMATION_STEP_CAP words ran without a sleep or a halt
};

// Runs words from registers.position until a sleep, a halt, the end of the
// pool or the cap. The position is checked before every word.
AnimationStop stepAnimationProgram(const uint32_t* pool, uint32_t poolWords, AnimationRegisters& registers);
