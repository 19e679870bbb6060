// The general button of dialogs and menus: pictures for its states with
// overlays for hover and checked, or a plain frame without pictures, and a
// centred caption. A push button or, with an initial checked state, a toggle.
#pragma once

#include "game/ui/IGButton.h"

class IGImageResourceBase;

class IGCoolButton : public IGButton {
public:
    IGCoolButton(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption);
    IGCoolButton(int32_t id, IGViewBase* parent, const Rect& rect, bool initiallyChecked, const std::string& caption);
    ~IGCoolButton() override;

    void onPaint() override;

    IGImageResourceBase* standardPicture = nullptr;
    IGImageResourceBase* pressedPicture = nullptr;
    IGImageResourceBase* disabledPicture = nullptr;
    IGImageResourceBase* overlayPicture = nullptr;    // while hovered ("ovl_marked")
    IGImageResourceBase* onOverlayPicture = nullptr;  // while checked ("ovl_checked")
    Point<int> standardPictureOffset{0, 0};
    Point<int> pressedPictureOffset{0, 0};
    Point<int> overlayPictureOffset{0, 0};
    Point<int> onOverlayPictureOffset{0, 0};
    Point<int> disabledPictureOffset{0, 0};
    uint32_t captionColor = 0xFFFF;
    bool showFrame = true;
    bool overlayWhilePressed = true;
};
