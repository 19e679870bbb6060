// The start-up picture: black screen with "zk3logo.tga" centred, shown while
// the drawing context binds and behind the loading progress bar.
#pragma once

class InGamePainterEnvironment;

constexpr unsigned LOGO_IMAGE_ID = 0xF8F8F8F8;

void drawLogoScreen(InGamePainterEnvironment& environment);
