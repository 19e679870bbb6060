#include "ScreenReader.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace {

// A failed request answers null instead of ending the run.
int ignoreError(::Display*, XErrorEvent*) { return 0; }

int displayGone(::Display*)
{
    std::fprintf(stderr, "the run's own display went away while it was read\n");
    return 0;
}

// One connection per display for the whole run: opening one takes a busy
// server a quarter of a second, and right after a close it may refuse.
std::map<std::string, ::Display*>& connections()
{
    static std::map<std::string, ::Display*> open;
    return open;
}

::Display* connection(const std::string& name)
{
    static const bool handled = (XSetErrorHandler(ignoreError), XSetIOErrorHandler(displayGone), true);
    (void)handled;
    ::Display*& display = connections()[name];
    if (!display)
        display = XOpenDisplay(name.c_str());
    return display;
}

// The channel under `mask` widened to 8 bits.
unsigned channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!(mask >> shift & 1))
        ++shift;
    const unsigned long top = mask >> shift;
    return unsigned(((pixel & mask) >> shift) * 255 / top);
}

}  // namespace

std::string displayPixel(const std::string& name, int x, int y)
{
    ::Display* display = connection(name);
    if (!display || x < 0 || y < 0)
        return {};
    const std::unique_ptr<XImage, int (*)(XImage*)> image(
        XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap),
        [](XImage* got) { return XDestroyImage(got); });
    if (!image)
        return {};
    const unsigned long pixel = XGetPixel(image.get(), 0, 0);
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                  channel(pixel, image->blue_mask));
    return text;
}

std::string displayImage(const std::string& name)
{
    ::Display* display = connection(name);
    if (!display)
        return {};
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, root, &attributes))
        return {};
    const std::unique_ptr<XImage, int (*)(XImage*)> image(
        XGetImage(display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap),
        [](XImage* got) { return XDestroyImage(got); });
    if (!image)
        return {};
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
    if (a.size() != b.size())
        return std::max(a.size(), b.size()) / 4;
    size_t count = 0;
    for (size_t at = 0; at + 4 <= a.size(); at += 4)
        count += std::memcmp(a.data() + at, b.data() + at, 4) != 0;
    return count;
}

void forgetDisplay(const std::string& name)
{
    const auto found = connections().find(name);
    if (found == connections().end())
        return;
    if (found->second)
        XCloseDisplay(found->second);
    connections().erase(found);
}
