/*
 * Loads a cursor animation program from an archive entry and runs it with a small interpreter over
 * global state. The data holds one start offset per animation and a program of 32-bit words whose
 * low byte is an opcode. startMouseAnimation jumps to an animation's offset and runs until a sleep
 * or halt. stepMouseAnimation, given the current time, spends one 0.2-second tick per elapsed
 * step, either counting down a sleep or running on. Eight 8-bit counters drive loops, and a
 * position of -1 means halted.
 */
#include "game/ui/MouseAnimation.h"

#include "functional/framework/Log.h"
#include "functional/framework/TrackedHeap.h"
#include "platform/Time.h"
#include "zk3archive/Archive.h"

#include <cstdio>
#include <cstring>

MouseAnimationData mouseAnimationData;
MouseAnimationState mouseAnimationState;

namespace {

constexpr double stepSeconds = 0.2;
// Two nested loops over full 8-bit counters make 65,536 jumps back.
constexpr uint32_t maxBackwardJumpsPerRun = 1u << 20;
constexpr const char* dataOwner = "Der Mauskörser";

bool readWords(ArchiveEntry* entry, uint32_t* out, uint32_t count)
{
    uint32_t got = 0;
    // Succeeds only when every requested byte was read.
    return entry->read(count * 4, out, &got) && got == count * 4;
}

uint32_t* allocateWords(uint32_t count)
{
    // Never a zero-sized block: an empty program still gets one word.
    return static_cast<uint32_t*>(trackedAllocateArray(count ? count : 1, 4, dataOwner, "main", __LINE__));
}

// Position -1 stops both the run loop and stepping.
void halt() { mouseAnimationState.position = -1; }

} // namespace

double mouseAnimationNow() { return platform::tickCount() * 0.001; }

void resetMouseAnimation()
{
    MouseAnimationState fresh;
    // Only the loop counters survive a reset; the clock restarts at now.
    std::memcpy(fresh.counters, mouseAnimationState.counters, sizeof fresh.counters);
    fresh.stepTime = mouseAnimationNow();
    mouseAnimationState = fresh;
}

void freeMouseAnimation()
{
    _deallocate(mouseAnimationData.offsets);
    _deallocate(mouseAnimationData.program);
    mouseAnimationData = MouseAnimationData{};
}

bool loadMouseAnimation(ArchiveEntry* entry)
{
    TraceScope scope("loadMouseAnimation");
    try {
        freeMouseAnimation();
        if (!entry)
            return false;
        entry->seek(0, 2);
        const uint64_t size = entry->tell();
        entry->seek(0, 0);
        uint32_t head[2];
        bool ok = readWords(entry, head, 2);
        // Four tables of n entries, the word count, then the program: the
        // counts must fit the entry before anything is allocated.
        const uint64_t n = ok ? head[1] : 0;
        // 64-bit sums keep a huge count from wrapping. The layout needs 8 head bytes, 4n offset
        // bytes, 12 + 12n skipped bytes, a 4-byte word count and 4m program bytes: n 3 and m 10
        // need 24 + 48 + 40 = 112 bytes.
        ok = ok && 24 + 16 * n <= size;
        if (ok) {
            mouseAnimationData.offsets = allocateWords(uint32_t(n));
            mouseAnimationData.animationCount = uint32_t(n);
            ok = readWords(entry, mouseAnimationData.offsets, uint32_t(n)) && entry->seek(int32_t(12 + 12 * n), 1);
        }
        uint32_t m = 0;
        ok = ok && readWords(entry, &m, 1) && 24 + 16 * n + 4 * uint64_t(m) <= size;
        if (ok) {
            mouseAnimationData.program = allocateWords(m);
            mouseAnimationData.wordCount = m;
            ok = readWords(entry, mouseAnimationData.program, m);
        }
        // Any failure frees both tables, so a damaged entry leaves no half-loaded data.
        if (!ok) {
            freeMouseAnimation();
            logPrintf("4000 .mouseanimation: The cursor animation entry is damaged.\n");
        }
        return ok;
    } catch (...) {
        // Frees the partial data and passes the exception on.
        freeMouseAnimation();
        throw;
    }
}

void runMouseAnimationProgram()
{
    MouseAnimationState& s = mouseAnimationState;
    const MouseAnimationData& d = mouseAnimationData;
    uint32_t backwardJumps = 0;
    while (s.position >= 0) {
        // Each word fetched is first checked against the program's end.
        if (uint32_t(s.position) >= d.wordCount) {
            logPrintf("4000 .mouseanimation: Animation %d left its program; halted.\n", s.running);
            halt();
            return;
        }
        uint32_t word = d.program[s.position++];
        switch (word & 0xFF) {
        case 'A':
            // Loads counter (word >> 8) & 7 with the third byte.
            s.counters[(word >> 8) & 7] = uint8_t(word >> 16);
            break;
        case 'C': {
            uint8_t& counter = s.counters[(word >> 8) & 7];
            --counter;
            // The signed jump is relative to the word after this one. With the counter at 2, the
            // decrement leaves 1 and the fourth byte is used; at 1 it reaches 0 and the third byte
            // is used.
            int32_t move = counter == 0 ? int8_t(word >> 16) : int8_t(word >> 24);
            // Only a jump back can keep a run going; no counted loop, however
            // deeply nested, comes near this many before it sleeps or halts.
            if (move < 0 && ++backwardJumps > maxBackwardJumpsPerRun) {
                logPrintf("4000 .mouseanimation: Animation %d loops without sleeping; halted.\n", s.running);
                halt();
                return;
            }
            s.position += move;
            if (s.position < 0)
                s.position = int32_t(d.wordCount);  // left the program: halts on the next word
            break;
        }
        case 'E':
            s.events[(word >> 8) & 1] = uint8_t(word >> 16);
            break;
        case 'F':
            s.frame = word >> 8;
            break;
        case 'H':
            halt();
            return;
        case 'P':
            s.rate = uint16_t(word >> 8);
            break;
        case 'S':
            // The count is stored minus one: 1 means run again on the next tick, and 0 wraps to
            // 255 ticks.
            s.sleep = uint8_t(uint8_t(word >> 8) - 1);
            return;
        // Unknown opcodes are skipped.
        default:
            break;
        }
    }
}

void startMouseAnimation(int32_t animation)
{
    const MouseAnimationData& d = mouseAnimationData;
    if (animation < 0 || uint32_t(animation) >= d.animationCount || d.offsets[animation] >= d.wordCount) {
        logPrintf("4000 .mouseanimation: Invalid animation %d.\n", animation);
        return;
    }
    MouseAnimationState& s = mouseAnimationState;
    // Asking for the running animation does not restart it.
    if (animation == s.running)
        return;
    s.position = int32_t(d.offsets[animation]);
    s.events[0] = s.events[1] = 0;
    s.sleep = 0;
    s.frame = 0;
    s.running = animation;
    s.stepTime = mouseAnimationNow();
    s.rate = 5;
    // Runs at once up to the first sleep or halt.
    runMouseAnimationProgram();
}

int32_t getMouseAnimation() { return mouseAnimationState.running; }

void stepMouseAnimation(double now)
{
    MouseAnimationState& s = mouseAnimationState;
    s.rate = 5;
    // Catches up one tick per 0.2 s: with stepTime 10.0 and now 10.5, ticks run at 10.0, 10.2 and
    // 10.4, leaving stepTime at 10.6. A halted program lets time pass without work.
    while (now > s.stepTime) {
        if (s.position >= 0 && s.sleep != 0)
            --s.sleep;
        else if (s.position >= 0)
            runMouseAnimationProgram();
        s.stepTime += stepSeconds;
    }
}
