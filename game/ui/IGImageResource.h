// Pictures as widgets hold them: objects with a process-wide unique id that
// describe their pixels on demand. The id names the picture's textures in the
// drawing context, so they can be discarded when the picture changes or dies.
#pragma once

#include "functional/framework/TrackedHeap.h"
#include "functional/render/SurfaceDesc.h"

#include <cstdint>

class Archive;
class ImageDataCacheNode;
class InGamePainterEnvironment;

class IGImageResourceBase : public TrackedObject {
public:
    IGImageResourceBase();
    virtual ~IGImageResourceBase();
    IGImageResourceBase(const IGImageResourceBase&) = delete;
    IGImageResourceBase& operator=(const IGImageResourceBase&) = delete;

    // Fills out; all zero and false when there is no picture.
    virtual bool getInfo(SurfaceDesc& out) = 0;
    // Forgets the drawing context's textures of this picture.
    void invalidate(InGamePainterEnvironment* device);

    uint32_t id;

protected:
    void renew();
};

// A picture of the main data archive, read through the data cache by name.
class IGImageResource : public IGImageResourceBase {
public:
    IGImageResource();
    ~IGImageResource() override;

    bool open(const char* fileName);
    bool getInfo(SurfaceDesc& out) override;

    char name[17];
};

// A picture read from an archive the caller names into a node of its own,
// which no cache shares or evicts.
class IGArchiveImageResource : public IGImageResourceBase {
public:
    IGArchiveImageResource();
    ~IGArchiveImageResource() override;

    // Drops the picture read before, whatever the answer.
    bool open(Archive* archive, const char* fileName);
    bool getInfo(SurfaceDesc& out) override;

    char name[17];
    ImageDataCacheNode* node = nullptr;
};

// A pixel buffer its owner fills.
class IGOwnerImageResource : public IGImageResourceBase {
public:
    IGOwnerImageResource();
    ~IGOwnerImageResource() override;

    // Sizes outside 0..4096 in either direction give an empty 0 x 0 picture.
    bool open(int32_t width, int32_t height);
    bool getInfo(SurfaceDesc& out) override;
    uint16_t* getPixels() { return pixels; }
    // Takes a new id after the owner changed the pixels, so copies of the old
    // picture are not shown again.
    void pixelsChanged() { renew(); }

    int32_t width = 0;
    int32_t height = 0;
    uint16_t* pixels = nullptr;
};

// The largest picture an owner may open.
constexpr int32_t MAX_OWNER_IMAGE_SIZE = 4096;
