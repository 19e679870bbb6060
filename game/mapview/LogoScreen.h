// The start-up picture: black screen with "zk3logo.tga" centred, shown while
// the drawing context binds and behind the loading progress bar.
#pragma once

#include "functional/paint/InGamePainterEnvironment.h"

constexpr unsigned LOGO_IMAGE_ID = 0xF8F8F8F8;

void drawLogoScreen(InGamePainterEnvironment& environment);
// The same picture inside `area` only (a viewport clip); the clip is left on `area`.
void drawLogoScreenPart(InGamePainterEnvironment& environment, const Rect& area);
