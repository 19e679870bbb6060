// The pictures several views share for the whole run: the list-box skin and
// the faces of the message boxes' OK and Cancel buttons.
#pragma once

class IGImageResource;

// Null until loadStandardImages has run.
extern IGImageResource* standardUiImage;
extern IGImageResource* standardOkImage;
extern IGImageResource* standardOkPressedImage;
extern IGImageResource* standardOkGlowImage;
extern IGImageResource* standardCancelImage;
extern IGImageResource* standardCancelPressedImage;
// The same resource as the OK glow.
extern IGImageResource* standardCancelGlowImage;

// Loads the standard pictures once; later calls load nothing.
void loadStandardImages();
