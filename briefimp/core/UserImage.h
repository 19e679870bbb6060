// The picture the user puts into the working image, the alpha slider, and the
// preview's picture: the background with the working image over it.
#pragma once

#include "briefimp/core/Importer.h"

// Reads importer.imageFileName centred into the working image.
void loadUserImage(Importer& importer);
// Moves every visible pixel's alpha by `amount`, kept within 1..255.
void adjustImageAlpha(Importer& importer, int32_t amount);
// Paints the canvas anew from the background and the working image.
void paintPreview(Importer& importer);
