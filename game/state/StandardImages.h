// The pictures the in-game interface keeps at hand for the whole run.
#pragma once

class IGImageResource;

// The list-box skin "ui.tga"; null until loadStandardImages has run.
extern IGImageResource* standardUiImage;

// Loads the standard pictures; called when the in-game interface is built.
void loadStandardImages();
