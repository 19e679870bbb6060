// A toggle button drawn in five faces (normal, pressed, hovered, checked,
// disabled), each with its own picture, font, colours and a text shadow. The
// "FontButton" dialog control and the combo box's drop button are made of it.
#pragma once

#include "game/ui/IGButton.h"

class BitMapFont;
class IGImageResourceBase;
struct PaintContext;

class IGFontButton : public IGButton {
public:
    enum Face : int32_t { FACE_NORMAL = 0, FACE_PRESSED = 1, FACE_HOVERED = 2, FACE_CHECKED = 3, FACE_DISABLED = 4 };
    static constexpr int32_t FACE_COUNT = 5;
    // What drawFacePicture answers for a face without a font.
    static constexpr int32_t NO_CAPTION = 256;

    struct FaceStyle {
        IGImageResourceBase* picture = nullptr;
        Point<int> picturePosition{0, 0};
        BitMapFont* font = nullptr;
        Point<int> textOffset{0, 0};
        uint32_t textColor = 0xFFFF;
        BitMapFont* shadowFont = nullptr;
        Point<int> shadowOffset{0, 0};
        uint32_t shadowColor = 0xFFFF;
    };

    IGFontButton(int32_t id, IGViewBase* parent, const Rect& rect, bool initiallyChecked, const std::string& caption);
    ~IGFontButton() override;

    void onPaint() override;

    // A negative colour keeps the face's colour.
    void setFaceStyle(int32_t face, const Point<int>& textOffset, BitMapFont* font, int32_t textColor,
                      const Point<int>& shadowOffset, BitMapFont* shadowFont, int32_t shadowColor);
    void setStyle(const Point<int>& textOffset, BitMapFont* font, int32_t textColor, const Point<int>& shadowOffset,
                  BitMapFont* shadowFont, int32_t shadowColor);
    void setHoveredStyle(const Point<int>& textOffset, BitMapFont* font, int32_t textColor,
                         const Point<int>& shadowOffset, BitMapFont* shadowFont, int32_t shadowColor);
    void setFacePicture(int32_t face, const Point<int>& position, IGImageResourceBase* picture);
    void setNormalPicture(const Point<int>& position, IGImageResourceBase* picture);
    void setHoveredPicture(const Point<int>& position, IGImageResourceBase* picture);
    void setCheckedPicture(const Point<int>& position, IGImageResourceBase* picture);
    void setAlwaysHovered();
    void setShowFrame(bool flag) { showFrame = flag; }

    // Answers the face, or NO_CAPTION when the face has no font.
    int32_t drawFacePicture(int32_t face, const PaintContext& pc);
    void drawFaceCaption(int32_t face, const PaintContext& pc);

    // Stored for the dialog loader; no face draws a frame.
    bool showFrame = false;
    bool hoveredWhilePressed = false;
    FaceStyle faces[FACE_COUNT];
};
