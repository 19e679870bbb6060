// The loading screen painted while a new game is initialised and the main
// loop does not run: the logo with a progress bar, presented at once.
#pragma once

#include "functional/paint/InGamePainterEnvironment.h"

#include <vector>

struct LoadingBarPiece {
    FloatRect rect;
    uint16_t colour;
    bool frame;  // an outline; the others are filled
};

// Repaints when the stage or total changed, for the value 0, and whenever the
// value moved by a hundredth of the total since it was last painted. A total
// of 0 or less paints nothing.
void showLoadingProgress(int stage, int total, int value);
// The frame, the bar and the glow strips at its tip, in drawing order.
std::vector<LoadingBarPiece> loadingBarPieces(int32_t screenWidth, int32_t screenHeight, int total, int value);
// Makes the game session report its initialisation steps here.
void installLoadingProgress();
