// Reading back the drawn frame: the screenshot dump, written as a 32-bit TGA
// file "shot-%03d.tga" by a thread of its own, and the save-game thumbnail.
#pragma once

#include "functional/framework/FwHandle.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class Renderdriver;
struct SurfaceDesc;

extern bool screenshotSwitch;         // off at start; nothing in the editor turns it on
extern int32_t shotCounter;           // numbers the files; never reset within a run
extern std::atomic<int32_t> runningDumps;

// Writes one finished file image and deletes itself.
class FwDumpThread : public FwThread {
public:
    FwDumpThread(uint8_t* buffer, size_t size, const char* fileName);
    ~FwDumpThread() override;
    void run() override;

private:
    uint8_t* buffer_;
    size_t size_;
    char fileName_[260];
};

// Converts the 16-bit back buffer into a TGA image and starts its writer.
void beginDump(Renderdriver* driver);
void endDump();

// width x height 32-bit pixels of the screen from (x, y) into out; out is left
// alone when the screen cannot be read. Pixels outside the screen are not copied.
void makeSaveGameScreenShot(Renderdriver* driver, int32_t x, int32_t y, int32_t width, int32_t height, void* out);

// One screen row as 32-bit pixels (bytes blue, green, red, 0xFF) for a 16-bit
// screen in the 5-6-5 layout (red mask 0xF800) or 5-5-5 otherwise.
void convertScreenRow(const uint16_t* in, int32_t width, uint32_t redMask, uint8_t* out);
// The size of a dump file of a screen: header and pixels, rounded up to 4,096.
size_t dumpFileSize(int32_t width, int32_t height);
