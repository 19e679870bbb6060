// The animated cursor on the display: the animation's current frame brought
// into the driver's cursor surface, and the cursor put in the centre.
#pragma once

// Once per painted frame: catch up with the clock, then show a changed frame.
void updateMouseAnimation();
void updateMouseAnimation(double now);

// Full screen only: the cursor to the display's centre, and a move event for it.
void centerMouseCursor();
