/*
 * Interprets a program in a shared pool of 32-bit words, dispatching on each word's low byte and
 * its operands in higher bytes, and keeps every piece of state in the caller's registers, so one
 * call resumes where the last sleep left off.
 */
#include "game/gfx/AnimationProgram.h"

AnimationStop stepAnimationProgram(const uint32_t* pool, uint32_t poolWords, AnimationRegisters& r)
{
    for (uint32_t ran = 0; ran < ANIMATION_STEP_CAP; ++ran) {
        if (!pool || r.position >= poolWords)
            return AnimationStop::OutOfPool;
        const uint32_t word = pool[r.position];
        if (word == ANIMATION_HALT)
            return AnimationStop::Halt;
        int64_t next = int64_t(r.position) + 1;
        switch (uint8_t(word)) {
        case ANIM_SET_COUNTER:
            r.counters[(word >> 8) & 7] = uint8_t(word >> 16);
            break;
        case ANIM_COUNT_DOWN: {
            uint8_t& counter = r.counters[(word >> 8) & 7];
            --counter;
            // The jump is relative to the word after this one, and the counter is decremented
            // before the test. For example, a counter set to 2 takes the byte-24 offset once and
            // then the byte-16 offset, and a counter at 0 wraps to 255.
            next += counter == 0 ? int8_t(word >> 16) : int8_t(word >> 24);
            break;
        }
        case ANIM_SET_VALUE:
            r.values[(word >> 8) & 1] = uint8_t(word >> 16);
            break;
        case ANIM_FRAME:
            r.frame = word >> 8;
            break;
        case ANIM_PERIOD:
            r.period = uint16_t(word >> 8);
            break;
        case ANIM_SLEEP: {
            const uint32_t n = (word >> 8) & 0xFF;
            // An operand n means n-1 further steps, so 1 asks for none and 0 asks for 255.
            r.wait = (n == 0 ? 256 : n) - 1;
            r.position = uint32_t(next);
            return AnimationStop::Sleep;
        }
        default:
            break;
        }
        // A jump outside the pool parks the position at poolWords, so the next call also stops at
        // once with OutOfPool.
        if (next < 0 || next >= int64_t(poolWords)) {
            r.position = uint32_t(poolWords);
            return AnimationStop::OutOfPool;
        }
        r.position = uint32_t(next);
    }
    return AnimationStop::Cap;
}
