/*
 * Sets up and paints a toggle button whose look comes from five per-face styles: the setters fill
 * entries of faces, and onPaint picks a base face from active, checked, state and actAsTab, draws
 * its picture, then draws the hovered face's picture over it while the pointer is on the button.
 * The face drawn last decides the caption: its font, offsets and colours are used, and if it has
 * no font, no caption is drawn. The caption is centred in the view, with its shadow drawn first.
 */
#include "game/ui/IGFontButton.h"

#include "functional/framework/Trace.h"
#include "game/ui/PaintFunctions.h"

IGFontButton::IGFontButton(int32_t id, IGViewBase* parent, const Rect& rect, bool initiallyChecked,
                           const std::string& caption)
    : IGButton(id, parent, rect, caption)
{
    // Every instance is a toggle and starts hover-drawn while pressed, with no frame.
    toggle = true;
    checked = initiallyChecked;
    setAlwaysHovered();
}

IGFontButton::~IGFontButton() = default;

void IGFontButton::setFaceStyle(int32_t face, const Point<int>& textOffset, BitMapFont* font, int32_t textColor,
                                const Point<int>& shadowOffset, BitMapFont* shadowFont, int32_t shadowColor)
{
    FaceStyle& f = faces[face];
    f.font = font;
    f.textOffset = textOffset;
    f.shadowFont = shadowFont;
    f.shadowOffset = shadowOffset;
    // The sign test decides whether the colour is stored; a stored value is cut to 16 bits only
    // when drawn.
    if (textColor >= 0)
        f.textColor = uint32_t(textColor);
    if (shadowColor >= 0)
        f.shadowColor = uint32_t(shadowColor);
}

void IGFontButton::setStyle(const Point<int>& textOffset, BitMapFont* font, int32_t textColor,
                            const Point<int>& shadowOffset, BitMapFont* shadowFont, int32_t shadowColor)
{
    // The disabled face gets the same style too, and calling this after setHoveredStyle overwrites
    // the hovered face.
    for (int32_t face = 0; face < FACE_COUNT; ++face)
        setFaceStyle(face, textOffset, font, textColor, shadowOffset, shadowFont, shadowColor);
}

void IGFontButton::setHoveredStyle(const Point<int>& textOffset, BitMapFont* font, int32_t textColor,
                                   const Point<int>& shadowOffset, BitMapFont* shadowFont, int32_t shadowColor)
{
    setFaceStyle(FACE_HOVERED, textOffset, font, textColor, shadowOffset, shadowFont, shadowColor);
}

void IGFontButton::setFacePicture(int32_t face, const Point<int>& position, IGImageResourceBase* picture)
{
    faces[face].picture = picture;
    faces[face].picturePosition = position;
}

void IGFontButton::setNormalPicture(const Point<int>& position, IGImageResourceBase* picture)
{
    setFacePicture(FACE_NORMAL, position, picture);
}

void IGFontButton::setHoveredPicture(const Point<int>& position, IGImageResourceBase* picture)
{
    setFacePicture(FACE_HOVERED, position, picture);
}

void IGFontButton::setCheckedPicture(const Point<int>& position, IGImageResourceBase* picture)
{
    setFacePicture(FACE_CHECKED, position, picture);
}

void IGFontButton::setAlwaysHovered()
{
    hoveredWhilePressed = true;
    showFrame = false;
}

int32_t IGFontButton::drawFacePicture(int32_t face, const PaintContext& pc)
{
    const FaceStyle& f = faces[face];
    if (f.picture)
        drawWholeImage(pc, f.picturePosition, f.picture);
    return f.font ? face : NO_CAPTION;
}

void IGFontButton::drawFaceCaption(int32_t face, const PaintContext& pc)
{
    const FaceStyle& f = faces[face];
    if (!f.font || caption.empty())
        return;
    const char* text = caption.c_str();
    int32_t length = int32_t(caption.size());
    Point<int> size;
    measureText(text, length, f.font, size);
    // Example: a view 100 wide and text 40 wide give x0 = 30.
    int32_t x0 = (rect.width - size.x) >> 1, y0 = (rect.height - size.y) >> 1;
    // The shadow goes first so the text is painted over it.
    if (f.shadowFont)
        textout(pc, {x0 + f.shadowOffset.x, y0 + f.shadowOffset.y}, text, length, f.shadowFont,
                uint16_t(f.shadowColor));
    textout(pc, {x0 + f.textOffset.x, y0 + f.textOffset.y}, text, length, f.font, uint16_t(f.textColor));
}

void IGFontButton::onPaint()
{
    TraceScope scope("IGFontButton::onPaint");
    PaintContext pc;
    environment->getPaint(this, pc, viewportClip);
    int32_t captionFace;
    // An inactive button that is checked skips the disabled face and is drawn like an active one.
    if (!active && !checked) {
        captionFace = drawFacePicture(FACE_DISABLED, pc);
    } else {
        int32_t base = FACE_NORMAL;
        // Only buttons that are not tabs show the pressed face, and only tabs show the checked
        // face; a checked non-tab button uses the normal face.
        if (state && !actAsTab)
            base = FACE_PRESSED;
        else if (checked && actAsTab)
            base = FACE_CHECKED;
        captionFace = drawFacePicture(base, pc);
        // Because hoveredWhilePressed is set in the constructor, this overlay also draws while
        // pressed. Its result replaces captionFace, so a hovered face without a font hides the
        // caption.
        if (environment->getHover() == this && (hoveredWhilePressed || !state))
            captionFace = drawFacePicture(FACE_HOVERED, pc);
    }
    if (captionFace != NO_CAPTION)
        drawFaceCaption(captionFace, pc);
}
