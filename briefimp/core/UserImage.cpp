/*
 * Fills the working image from a picture file, shifts its alpha, and composes the preview canvas
 * from the background with the working image blended over it.
 */
#include "briefimp/core/UserImage.h"

#include <algorithm>

void loadUserImage(Importer& importer)
{
    BriefImage* working = importer.working.get();
    if (!working)
        return;
    working->fill(0);
    BriefImage picture;
    if (!picture.load(importer.imageFileName.c_str())) {
        importer.host.showMessage(" couldn't load File:" + importer.imageFileName, true);
        // The working image was already cleared, so the repaint shows it empty.
        importer.host.invalidatePreview();
        return;
    }
    // A smaller picture is centred, the spare pixel going right and down; a
    // larger one is cut to its middle.
    auto place = [](int32_t size, int32_t room, int32_t& from, int32_t& to, int32_t& count) {
        // With room 428, a 300-wide picture is copied whole to x 64, and a 500-wide one is copied
        // from x 36 for 428 pixels.
        if (size <= room) {
            from = 0;
            to = (room - size) / 2;
            count = size;
        } else {
            from = (size - room) / 2;
            to = 0;
            count = room;
        }
    };
    int32_t sx, dx, w, sy, dy, h;
    place(picture.width, working->width, sx, dx, w);
    place(picture.height, working->height, sy, dy, h);
    working->copyRect(picture, sx, sy, dx, dy, w, h);
    importer.host.invalidatePreview();
}

void adjustImageAlpha(Importer& importer, int32_t amount)
{
    BriefImage* working = importer.working.get();
    if (amount != 0 && working && working->height > 0) {
        size_t count = size_t(working->width) * size_t(working->height);
        for (size_t i = 0; i < count; ++i) {
            uint32_t p = working->pixels[i];
            int32_t alpha = int32_t(p >> 24);
            // Fully transparent pixels stay transparent, and the clamp keeps visible ones from
            // reaching zero: alpha 10 with amount -127 becomes 1.
            if (alpha == 0)
                continue;
            alpha = std::clamp(alpha + amount, 1, 255);
            working->pixels[i] = (p & 0x00FFFFFF) | (uint32_t(alpha) << 24);
        }
    }
    // The repaint is requested even when nothing changed.
    importer.host.invalidatePreview();
}

void paintPreview(Importer& importer)
{
    BriefImage* canvas = importer.canvas.get();
    if (!canvas || !importer.background || !importer.working)
        return;
    // Cleared first: a smaller background must not leave the last paint behind.
    canvas->fill(0);
    const BriefImage& background = *importer.background;
    // The background is clipped to the canvas size, then the working image is blended over it at
    // the origin.
    canvas->copyRect(background, 0, 0, 0, 0, std::min(background.width, canvas->width),
                     std::min(background.height, canvas->height));
    canvas->blendOver(*importer.working, 0, 0);
}
