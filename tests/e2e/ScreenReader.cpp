/*
 * Reads an X display's screen in this process over one connection per display name, kept in a
 * static map for the whole run. connection() opens it lazily and installs the error handlers once.
 * rootImage() copies the root window through a shared-memory picture that sharedPicture() keeps
 * per connection, or with a plain XGetImage when sharing fails. displayImage() turns a copy into
 * packed 32-bit words that differingPixels, changedPixels and OwnMotion compare index by index.
 * forgetDisplay() releases the segment and the connection and should run before that server stops.
 */
#include "ScreenReader.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// A failed request answers null instead of ending the run.
int ignoreError(::Display*, XErrorEvent*) { return 0; }

// Xlib ends the process once an I/O error handler returns, so this message is the last word about
// a lost display.
int displayGone(::Display*)
{
    std::fprintf(stderr, "the run's own display went away while it was read\n");
    return 0;
}

// A picture of the whole screen in memory shared with the server: a read
// through it takes a millisecond where one through the socket took a tenth
// of a second of a busy machine.
struct SharedPicture {
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
};

// One connection per display for the whole run: opening one takes a busy
// server a quarter of a second, and right after a close it may refuse.
struct Connection {
    ::Display* display = nullptr;
    SharedPicture shared;
};

// A function-local static, so every call and every display share one map; operator[] in the
// callers creates an empty entry on first lookup.
std::map<std::string, Connection>& connections()
{
    static std::map<std::string, Connection> open;
    return open;
}

::Display* connection(const std::string& name)
{
    // The comma expression runs both setters once, on the first connection, for the whole process.
    static const bool handled = (XSetErrorHandler(ignoreError), XSetIOErrorHandler(displayGone), true);
    (void)handled;
    ::Display*& display = connections()[name].display;
    // A failed open leaves null in the entry, so the next call tries again.
    if (!display)
        display = XOpenDisplay(name.c_str());
    return display;
}

// The server is detached and synced before shmdt, so it no longer uses the memory when it goes.
// data is nulled so XDestroyImage does not free memory that shmat mapped. The reset to {} marks
// the connection as having no picture.
void dropShared(::Display* display, SharedPicture& shared)
{
    if (!shared.image)
        return;
    XShmDetach(display, &shared.segment);
    XSync(display, False);
    shared.image->data = nullptr;
    XDestroyImage(shared.image);
    shmdt(shared.segment.shmaddr);
    shared = {};
}

// The shared picture of a screen this size, made on first use; null where
// the server cannot share memory.
XImage* sharedPicture(const std::string& name, unsigned width, unsigned height)
{
    Connection& open = connections()[name];
    SharedPicture& shared = open.shared;
    // A screen-mode change, e.g. 1024 x 768 to 1280 x 1024, makes the cached picture the wrong
    // size, so it is dropped and rebuilt.
    if (shared.image && (unsigned(shared.image->width) != width || unsigned(shared.image->height) != height))
        dropShared(open.display, shared);
    // Either the cached picture, or null without the MIT-SHM extension, which sends rootImage to
    // XGetImage.
    if (shared.image || !XShmQueryExtension(open.display))
        return shared.image;
    const int screen = DefaultScreen(open.display);
    XImage* image = XShmCreateImage(open.display, DefaultVisual(open.display, screen), unsigned(DefaultDepth(open.display, screen)),
                                    ZPixmap, nullptr, &shared.segment, width, height);
    if (!image)
        return nullptr;
    // One row stride times the rows; at 1280 x 1024 and 32 bits per pixel that is 5120 * 1024 =
    // 5,242,880 bytes.
    shared.segment.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(image->height), IPC_CREAT | 0600);
    // -1 stands for a failed shmget too, so both failures share shmat's error path.
    void* memory = shared.segment.shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(shared.segment.shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        if (shared.segment.shmid >= 0)
            shmctl(shared.segment.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        shared = {};
        return nullptr;
    }
    shared.segment.shmaddr = image->data = static_cast<char*>(memory);
    shared.segment.readOnly = False;
    const bool attached = XShmAttach(open.display, &shared.segment) != 0;
    // The sync finishes the attach before the id is removed, and lets ignoreError absorb a refused
    // attach.
    XSync(open.display, False);
    // Gone from the system once both sides let go of it.
    shmctl(shared.segment.shmid, IPC_RMID, nullptr);
    shared.image = image;
    // A refused attach is undone here, so null is returned and the caller falls back.
    if (!attached)
        dropShared(open.display, shared);
    return shared.image;
}

// The channel under `mask` widened to 8 bits.
unsigned channel(unsigned long pixel, unsigned long mask)
{
    // Without a mask the channel reads as 0, which also avoids dividing by zero below.
    if (!mask)
        return 0;
    int shift = 0;
    while (!(mask >> shift & 1))
        ++shift;
    const unsigned long top = mask >> shift;
    // Scales the field to 0..255: with a 16-bit red mask 0xF800 the shift is 11 and top 31, so 16
    // gives 16 * 255 / 31 = 131. With 0xFF0000, top is 255 and values pass unchanged.
    return unsigned(((pixel & mask) >> shift) * 255 / top);
}

}  // namespace

std::string displayPixel(const std::string& name, int x, int y)
{
    ::Display* display = connection(name);
    // Negative coordinates are refused here. A point off the screen makes XGetImage fail, which
    // ignoreError turns into null below.
    if (!display || x < 0 || y < 0)
        return {};
    const std::unique_ptr<XImage, int (*)(XImage*)> image(
        XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap),
        [](XImage* got) { return XDestroyImage(got); });
    if (!image)
        return {};
    const unsigned long pixel = XGetPixel(image.get(), 0, 0);
    // Room for "#RRGGBB" and its terminator.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                  channel(pixel, image->blue_mask));
    return text;
}

namespace {

using Image = std::unique_ptr<XImage, int (*)(XImage*)>;

Image rootImage(const std::string& name)
{
    // The empty result still carries a deleter, as the Image type requires one.
    Image none(nullptr, [](XImage* got) { return XDestroyImage(got); });
    ::Display* display = connection(name);
    if (!display)
        return none;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, root, &attributes))
        return none;
    // The shared picture is returned with a deleter that frees nothing, since the connection keeps
    // it. The next look at the same display overwrites its pixels.
    if (XImage* shared = sharedPicture(name, unsigned(attributes.width), unsigned(attributes.height)))
        if (XShmGetImage(display, root, shared, 0, 0, AllPlanes))
            return Image(shared, [](XImage*) { return 0; });
    return Image(XGetImage(display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap),
                 [](XImage* got) { return XDestroyImage(got); });
}

}  // namespace

bool saveDisplayPng(const std::string& name, const std::string& file)
{
    const Image image = rootImage(name);
    if (!image)
        return false;
    // Three bytes per pixel, row after row with no padding; this matches the row stride of 0
    // passed to libpng below.
    std::vector<png_byte> rgb(size_t(image->width) * size_t(image->height) * 3);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image.get(), x, y);
            png_byte* out = rgb.data() + (size_t(y) * size_t(image->width) + size_t(x)) * 3;
            out[0] = png_byte(channel(pixel, image->red_mask));
            out[1] = png_byte(channel(pixel, image->green_mask));
            out[2] = png_byte(channel(pixel, image->blue_mask));
        }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image->width);
    png.height = png_uint_32(image->height);
    png.format = PNG_FORMAT_RGB;
    // A step's picture is looked at, not kept: quick compression will do.
    png.flags = PNG_IMAGE_FLAG_FAST;
    // The 0 after the file name keeps the 8-bit format as given; the stride 0 lets libpng derive
    // rows of width * 3.
    const bool written = png_image_write_to_file(&png, file.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return written;
}

std::string displayImage(const std::string& name)
{
    const Image image = rootImage(name);
    if (!image)
        return {};
    // Masking drops padding bits, such as the top byte of a 32-bit word on a 24-bit screen, so
    // equal colours give equal words.
    const unsigned long colourBits = image->red_mask | image->green_mask | image->blue_mask;
    std::string pixels(size_t(image->width) * size_t(image->height) * 4, '\0');
    char* out = pixels.data();
    for (int y = 0; y < image->height; ++y) {
        const char* row = image->data + size_t(y) * size_t(image->bytes_per_line);
        for (int x = 0; x < image->width; ++x, out += 4) {
            uint32_t word = 0;
            // A 24-bit screen comes in 32-bit words; other depths the slow way.
            if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst)
                std::memcpy(&word, row + size_t(x) * 4, 4);
            else
                word = uint32_t(XGetPixel(image.get(), x, y));
            word &= uint32_t(colourBits);
            std::memcpy(out, &word, 4);
        }
    }
    return pixels;
}

size_t differingPixels(const std::string& a, const std::string& b)
{
    // Looks of different sizes, e.g. before and after a mode change, count every pixel of the
    // larger one.
    if (a.size() != b.size())
        return std::max(a.size(), b.size()) / 4;
    size_t count = 0;
    // The loop stops at the last whole word, so a trailing fragment is ignored.
    for (size_t at = 0; at + 4 <= a.size(); at += 4)
        count += std::memcmp(a.data() + at, b.data() + at, 4) != 0;
    return count;
}

namespace {

// No bounds check: callers keep index below size / 4.
uint32_t pixelAt(const std::string& look, size_t index)
{
    uint32_t word = 0;
    std::memcpy(&word, look.data() + index * 4, 4);
    return word;
}

}  // namespace

void OwnMotion::learn(const std::string& a, const std::string& b)
{
    // Looks of unequal size teach nothing.
    if (a.size() != b.size())
        return;
    // A new screen size restarts every pixel with empty slots.
    if (counts_.size() != a.size() / 4) {
        colours_.assign(a.size() / 4, {});
        counts_.assign(a.size() / 4, 0);
        next_.assign(a.size() / 4, 0);
    }
    for (size_t index = 0; index < counts_.size(); ++index)
        if (const uint32_t first = pixelAt(a, index), second = pixelAt(b, index); first != second) {
            add(index, first);
            add(index, second);
        }
}

void OwnMotion::learnReplaced(const std::string& earlier, const std::string& later)
{
    // Works only on looks of the size already learned, and only on pixels learn() saw move. Only
    // the earlier colour is added, so a colour an input brought in stays unexplained.
    if (earlier.size() != later.size() || counts_.size() != earlier.size() / 4)
        return;
    for (size_t index = 0; index < counts_.size(); ++index)
        if (counts_[index] != 0)
            if (const uint32_t first = pixelAt(earlier, index); first != pixelAt(later, index))
                add(index, first);
}

bool OwnMotion::explains(size_t index, uint32_t colour) const
{
    // Beyond the learned area nothing is explained, so before any learning every changed pixel
    // counts.
    if (index >= counts_.size())
        return false;
    const auto& seen = colours_[index];
    // Only the filled slots are searched; the rest still hold zeros.
    return std::find(seen.begin(), seen.begin() + counts_[index], colour) != seen.begin() + counts_[index];
}

void OwnMotion::clear()
{
    colours_.clear();
    counts_.clear();
    next_.clear();
}

// Once a pixel's slots are full, the oldest colour makes room.
void OwnMotion::add(size_t index, uint32_t colour)
{
    // A colour already known takes no second slot.
    if (explains(index, colour))
        return;
    // next_ cycles 0 to 7: a ninth colour overwrites the first, while the count stays at 8.
    uint8_t& next = next_[index];
    colours_[index][next] = colour;
    next = uint8_t((next + 1) % Colours);
    counts_[index] = uint8_t(std::min<size_t>(counts_[index] + 1u, Colours));
}

size_t changedPixels(const std::string& from, const std::string& to, const OwnMotion& motion)
{
    if (from.size() != to.size())
        return std::max(from.size(), to.size()) / 4;
    size_t count = 0;
    for (size_t index = 0; index < from.size() / 4; ++index)
        if (const uint32_t a = pixelAt(from, index), b = pixelAt(to, index);
            a != b && !(motion.explains(index, a) && motion.explains(index, b)))
            ++count;
    return count;
}

void forgetDisplay(const std::string& name)
{
    const auto found = connections().find(name);
    if (found == connections().end())
        return;
    // An entry whose open failed holds a null display; only the map entry is removed.
    if (found->second.display) {
        dropShared(found->second.display, found->second.shared);
        XCloseDisplay(found->second.display);
    }
    // With the entry gone, a later connection() opens afresh.
    connections().erase(found);
}
