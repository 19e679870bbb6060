// The creators of the control types of dialog descriptions and the filling
// of the registry with them.
#include "functional/dialog/DialogSymbolTable.h"
#include "functional/dialog/DialogValues.h"
#include "functional/fs/StringTable.h"
#include "game/dialogs/ControlCreator.h"
#include "game/dialogs/ControlTypeRegistry.h"
#include "game/dialogs/IGCoolImage.h"
#include "game/state/StandardImages.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGButton.h"
#include "game/ui/IGButtonList.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGCounter.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGFontButton.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGNodeProgressBar.h"
#include "game/ui/IGProgressBar.h"
#include "game/ui/IGPupilList.h"
#include "game/ui/IGSlider.h"
#include "game/ui/IGStaticText.h"
#include "game/ui/IGStatisticForm.h"
#include "game/ui/IGTradeList.h"
#include "game/ui/ImageCache.h"

#include <algorithm>

namespace {

// Far beyond any screen, and small enough that the list's sums of margins and
// heights stay within int.
constexpr int32_t MaxTextDistance = 0x7FFF;

// The first of the listed words that the trimmed value equals, or -1.
int keywordIndex(KeyValueRecord& record, const char* key, std::initializer_list<const char*> words)
{
    // Matching is exact and case-sensitive after trimming: with the list left, right, center, the
    // value center gives 2 and Center gives -1.
    std::string value = textValue(record, key);
    int index = 0;
    for (const char* word : words) {
        if (value == word)
            return index;
        ++index;
    }
    return -1;
}

// Reads through the subscript, so an absent key is added with an empty value; both coordinates
// start at zero before parsing.
Point<int> pairValue(KeyValueRecord& record, const char* key)
{
    Point<int> p{0, 0};
    parseDialogPair(p.x, p.y, record[key]);
    return p;
}

// The plain component is a caption view with an empty caption. It reads only the common keys, so
// its picture and font lists have no effect.
class ControlCreator_Component : public ControlCreator {
public:
    IGViewBase* load(IGViewBase* parent, KeyValueRecord& record, const DialogSymbolTable& symbols) override
    {
        readCommonKeys(record);
        return new IGCaptionView(getControlId(symbols), parent, controlRect, "");
    }
};

// Makes a static text captioned from the string table, then applies colour, alignments, font and
// an optional shadow, each only where its key or item is present.
class ControlCreator_StaticText : public ControlCreator {
public:
    IGViewBase* load(IGViewBase* parent, KeyValueRecord& record, const DialogSymbolTable& symbols) override
    {
        readCommonKeys(record);
        // Caption holds a text id, so the shown caption is the string-table entry for its low 16
        // bits; the key is added to the record when absent.
        std::string caption = tableText(record, "Caption");
        auto* text = new (TRACKED("ControlCreator_StaticText::load IGStaticText"))
            IGStaticText(getControlId(symbols), parent, controlRect, caption);
        if (hasKey(record, "Text-Color"))
            text->textColor = uint32_t(colorValue(record, "Text-Color"));
        // Both keys take the same five words; the vertical meaning of left is top.
        static constexpr int32_t alignments[] = {0, 2, 1, 0, 2};
        // For example, HAlligment center gives index 2 and alignment 1. An unknown word leaves the
        // text's own alignment.
        if (hasKey(record, "HAlligment")) {
            int i = keywordIndex(record, "HAlligment", {"left", "right", "center", "top", "bottom"});
            if (i >= 0)
                text->horizontalAlignment = alignments[i];
        }
        if (hasKey(record, "VAlligment")) {
            int i = keywordIndex(record, "VAlligment", {"left", "right", "center", "top", "bottom"});
            if (i >= 0)
                text->verticalAlignment = alignments[i];
        }
        std::string fontName;
        // A missing font item leaves the text's own font.
        if (fontItem("font", fontName))
            text->font = loadFont(fontName);
        // Without a shadow font item the shadow keys are never read, so Shadow-Pos or Shadow-Color
        // on their own do nothing.
        if (!fontItem("shadow", fontName))
            return text;
        // A shadow font with no Shadow-Pos sits 2 pixels right and 2 down, and with no
        // Shadow-Color it takes colour 0.
        Point<int> offset{2, 2};
        if (hasKey(record, "Shadow-Pos"))
            offset = pairValue(record, "Shadow-Pos");
        uint32_t colour = 0;
        if (hasKey(record, "Shadow-Color"))
            colour = uint32_t(colorValue(record, "Shadow-Color"));
        text->setShadow(loadFont(fontName), offset.x, offset.y, colour);
        return text;
    }
};

// Makes a picture button. The mere presence of an ovl_checked picture item picks the constructor
// with the extra false argument, whatever that item's file is.
class ControlCreator_Button : public ControlCreator {
public:
    IGViewBase* load(IGViewBase* parent, KeyValueRecord& record, const DialogSymbolTable& symbols) override
    {
        readCommonKeys(record);
        std::string caption = tableText(record, "Caption");
        std::string unused;
        IGCoolButton* button;
        if (pictureItem("ovl_checked", unused))
            button = new (TRACKED("ControlCreator_Button::load IGCoolButton"))
                IGCoolButton(getControlId(symbols), parent, controlRect, false, caption);
        else
            button = new (TRACKED("ControlCreator_Button::load IGCoolButton"))
                IGCoolButton(getControlId(symbols), parent, controlRect, caption);
        std::string fontName;
        if (fontItem("font", fontName))
            button->font = loadFont(fontName);
        // Every picture sits at the button's corner, whatever its item writes.
        struct Slot {
            const char* item;
            // Pointers to members let one loop fill each picture together with its offset.
            IGImageResourceBase* IGCoolButton::*picture;
            Point<int> IGCoolButton::*offset;
        };
        static constexpr Slot slots[] = {
            {"pic_standard", &IGCoolButton::standardPicture, &IGCoolButton::standardPictureOffset},
            {"pic_pressed", &IGCoolButton::pressedPicture, &IGCoolButton::pressedPictureOffset},
            {"pic_disabled", &IGCoolButton::disabledPicture, &IGCoolButton::disabledPictureOffset},
            {"ovl_marked", &IGCoolButton::overlayPicture, &IGCoolButton::overlayPictureOffset},
            {"ovl_checked", &IGCoolButton::onOverlayPicture, &IGCoolButton::onOverlayPictureOffset},
        };
        // A slot whose item is absent keeps the picture and offset the button was built with.
        for (const Slot& slot : slots)
            if (IGImageResource* picture = pictureOf(slot.item)) {
                button->*slot.picture = picture;
                button->*slot.offset = Point<int>{0, 0};
            }
        // Act-As-Tab and Show-Frame are set only when present, and only the exact word yes
        // switches them on.
        if (hasKey(record, "Act-As-Tab"))
            button->actAsTab = switchValue(record, "Act-As-Tab");
        if (hasKey(record, "Show-Frame"))
            button->showFrame = switchValue(record, "Show-Frame");
        // Tool-Tip is a text id like Caption, resolved through the string table.
        if (hasKey(record, "Tool-Tip"))
            button->hint = tableText(record, "Tool-Tip");
        return button;
    }
};

// Makes a text-only button whose normal and hovered faces each take their own font item, with an
// optional colour.
class ControlCreator_FontButton : public ControlCreator {
public:
    IGViewBase* load(IGViewBase* parent, KeyValueRecord& record, const DialogSymbolTable& symbols) override
    {
        readCommonKeys(record);
        std::string caption = tableText(record, "Caption");
        auto* button = new (TRACKED("ControlCreator_Button::load IGFontButton"))
            IGFontButton(getControlId(symbols), parent, controlRect, false, caption);
        // A colour key counts only with its font; a negative colour keeps the faces' colours.
        std::string fontName;
        if (fontItem("font", fontName)) {
            int32_t colour = hasKey(record, "Text-Color") ? colorValue(record, "Text-Color") : -1;
            button->setStyle(Point<int>{0, 0}, loadFont(fontName), colour, Point<int>{-1, -1}, nullptr, -1);
        }
        if (fontItem("hoveredFont", fontName)) {
            int32_t colour = hasKey(record, "Hovered-Color") ? colorValue(record, "Hovered-Color") : -1;
            button->setHoveredStyle(Point<int>{0, 0}, loadFont(fontName), colour, Point<int>{-1, -1}, nullptr, -1);
        }
        if (hasKey(record, "Show-Frame"))
            button->setShowFrame(switchValue(record, "Show-Frame"));
        if (hasKey(record, "Tool-Tip"))
            button->hint = tableText(record, "Tool-Tip");
        return button;
    }
};

// Makes an edit line, applies its switches and modes in a fixed order, then the caption text and
// font, and lays it out once at the end.
class ControlCreator_EditControl : public ControlCreator {
public:
    IGViewBase* load(IGViewBase* parent, KeyValueRecord& record, const DialogSymbolTable& symbols) override
    {
        readCommonKeys(record);
        // Built with empty text; the caption is set further down only when it resolves to a
        // non-empty string.
        auto* edit = new IGEdit(getControlId(symbols), parent, controlRect, "");
        // The order matters: text-box mode turns multi-line on again, and line
        // numbers and the slider only take while multi-line is on.
        if (hasKey(record, "Multi-Line"))
            edit->setMultiLine(switchValue(record, "Multi-Line"));
        if (hasKey(record, "Password"))
            edit->setPassword(switchValue(record, "Password"));
        if (hasKey(record, "Insert"))
            edit->setInsertMode(switchValue(record, "Insert"));
        if (hasKey(record, "Act-as-TextBox"))
            edit->setActAsTextBox(switchValue(record, "Act-as-TextBox"), true);
        if (hasKey(record, "ShowLineNr"))
            edit->setShowLineNumbers(switchValue(record, "ShowLineNr"));
        if (hasKey(record, "Show-Frame"))
            edit->setShowFrame(switchValue(record, "Show-Frame"), 0x2000);
        if (hasKey(record, "Show-VSlider"))
            edit->setShowVSlider(switchValue(record, "Show-VSlider"), false);
        if (hasKey(record, "notifyEmpty"))
            edit->setNotifyEmpty(switchValue(record, "notifyEmpty"));
        if (hasKey(record, "cursorShadow"))
            edit->setCursorShadow(switchValue(record, "cursorShadow"));
        if (hasKey(record, "WrapMode")) {
            // Words are case-sensitive: AUTO sets mode 1 and WORD sets mode 3, while auto sets
            // nothing.
            static constexpr int32_t modes[] = {1, 3};
            int i = keywordIndex(record, "WrapMode", {"AUTO", "WORD"});
            if (i >= 0)
                edit->setWrapMode(modes[i]);
        }
        if (hasKey(record, "Filter")) {
            // The word order and the mode numbers differ: upper gives 5 and lower gives 4.
            static constexpr int32_t modes[] = {1, 2, 3, 5, 4};
            int i = keywordIndex(record, "Filter", {"alpha", "numeric", "real", "upper", "lower"});
            if (i >= 0)
                edit->setFilter(modes[i]);
        }
        if (hasKey(record, "Alignment")) {
            int i = keywordIndex(record, "Alignment", {"left", "right", "center"});
            if (i >= 0)
                edit->setAlignment(i + 1, false);
        }
        if (hasKey(record, "Text-Color"))
            edit->setTextColor(uint32_t(colorValue(record, "Text-Color")));
        if (hasKey(record, "SetLen")) {
            Point<int> length = pairValue(record, "SetLen");
            // The first argument is the larger of the pair, the second its second value: SetLen
            // 10,20 passes 20 and 20, and SetLen 30,5 passes 30 and 5.
            edit->setMaxLength(std::max(length.x, length.y), length.y);
        }
        // Caption is read through the subscript here, so it is added when absent. The text is set
        // only when the id's low 16 bits are nonzero and its table string is not empty.
        if (intValue(record, "Caption") & 0xFFFF) {
            std::string text = tableText(record, "Caption");
            if (!text.empty())
                edit->setText(text.c_str(), false);
        }
        std::string fontName;
        if (fontItem("font", fontName))
            edit->setFontName(fontName.c_str(), false);
        // Layout runs once, after every setting, the text and the font are in place.
        edit->relayout();
        return edit;
    }
};

// The two picture sliders differ only in orientation and allocation owner.
class PictureSliderCreator : public ControlCreator {
public:
    // The owner string is kept by pointer, so it must outlive the creator; both subclasses pass
    // string literals.
    PictureSliderCreator(bool vertical, const char* owner) : vertical_(vertical), owner_(owner) {}

    IGViewBase* load(IGViewBase* parent, KeyValueRecord& record, const DialogSymbolTable& symbols) override
    {
        readCommonKeys(record);
        // The allocation is labelled with the subclass's owner string.
        auto* slider = new (TRACKED(owner_)) IGSlider(getControlId(symbols), parent, controlRect, vertical_, "");
        if (hasKey(record, "Arrows"))
            slider->showArrows = switchValue(record, "Arrows");
        // The slot picture is stored directly, while the thumb and arrows go through setters; each
        // keeps what the slider was built with when its item is absent.
        if (IGImageResource* slot = pictureOf("slot"))
            slider->slotImage = slot;
        if (IGImageResource* thumb = pictureOf("thumb"))
            slider->setThumbImage(thumb);
        if (IGImageResource* arrow = pictureOf("arrowLeft"))
            slider->setArrowLeftImage(arrow);
        if (IGImageResource* arrow = pictureOf("arrowRight"))
            slider->setArrowRightImage(arrow);
        return slider;
    }

private:
    bool vertical_;
    const char* owner_;
};

class ControlCreator_HSlider : public PictureSliderCreator {
public:
    ControlCreator_HSlider() : PictureSliderCreator(false, "ControlCreator_HSlider::load IGSlider") {}
};

class ControlCreator_VSlider : public PictureSliderCreator {
public:
    ControlCreator_VSlider() : PictureSliderCreator(true, "ControlCreator_VSlider::load IGSlider") {}
};

// Reads only the common keys and makes a plain horizontal slider with no pictures.
class ControlCreator_HScrollBar : public ControlCreator {
public:
    IGViewBase* load(IGViewBase* parent, KeyValueRecord& record, const DialogSymbolTable& symbols) override
    {
        readCommonKeys(record);
        return new (TRACKED(nullptr)) IGSlider(getControlId(symbols), parent, controlRect, false, "");
    }
};

// Reads only the common keys and makes a static text captioned VSCROLLBAR in the control's place.
class ControlCreator_VScrollBar : public ControlCreator {
public:
    IGViewBase* load(IGViewBase* parent, KeyValueRecord& record, const DialogSymbolTable& symbols) override
    {
        readCommonKeys(record);
        return new (TRACKED(nullptr)) IGStaticText(getControlId(symbols), parent, controlRect, "VSCROLLBAR");
    }
};

// Makes a list box, a trade list or a pupil list. When both switches are yes the trade list wins,
// and only the pupil list reads ProgressBar-Image.
class ControlCreator_ListBox : public ControlCreator {
public:
    IGViewBase* load(IGViewBase* parent, KeyValueRecord& record, const DialogSymbolTable& symbols) override
    {
        readCommonKeys(record);
        // Compared as written: only one blank before the word makes a drop-down list.
        int32_t dropDownHeight = 0;
        // Looked up with find, so an absent Drop-Down is not added to the record.
        auto dropDown = record.find("Drop-Down");
        if (dropDown != record.end() && dropDown->second == " yes")
            dropDownHeight = 16;
        // A key present with any value other than yes counts as no.
        bool tradeList = hasKey(record, "Is-Trade-List") && switchValue(record, "Is-Trade-List");
        bool pupilList = hasKey(record, "Is-Pupil-List") && switchValue(record, "Is-Pupil-List");
        // Looked up once, because it is shared by whichever of the three lists is made.
        const int32_t id = getControlId(symbols);
        IGListBox* list;
        if (tradeList) {
            list = new (TRACKED("ControlCreator_ListBox::load IGTradeList"))
                IGTradeList(id, parent, controlRect, dropDownHeight, true);
        } else if (pupilList) {
            auto* pupils = new (TRACKED("ControlCreator_ListBox::load IGPupilList"))
                IGPupilList(id, parent, controlRect, dropDownHeight, true);
            if (hasKey(record, "ProgressBar-Image"))
                pupils->setProgressBarImage(textValue(record, "ProgressBar-Image"));
            list = pupils;
        } else {
            list = new (TRACKED("ControlCreator_ListBox::load IGListBox"))
                IGListBox(id, parent, controlRect, dropDownHeight, true);
        }
        // Every list starts from the standard skin image, whatever its keys say.
        list->setSkinImage(standardUiImage);
        // A drop-down list starts closed.
        if (dropDownHeight != 0)
            list->setDropDownOpen(false);
        // These image keys hold file names directly rather than picture item names, and each is
        // loaded through the image cache.
        if (hasKey(record, "Background-Image"))
            list->setBackgroundImage(loadImage(textValue(record, "Background-Image")), controlRect, Point<int>{0, 0});
        if (hasKey(record, "Thumb-Image"))
            list->setThumbImage(loadImage(textValue(record, "Thumb-Image")));
        if (hasKey(record, "Icon-Image"))
            list->setIconImage(loadImage(textValue(record, "Icon-Image")), true);
        if (hasKey(record, "Icon-Size"))
            list->setIconSize(pairValue(record, "Icon-Size"));
        // For example, Text-Distance 100000 is stored as 32767 and -100000 as -32767.
        if (hasKey(record, "Text-Distance"))
            list->setTextDistance(std::clamp(intValue(record, "Text-Distance"), -MaxTextDistance, MaxTextDistance));
        // The key is inverted: No-Border yes turns the frame off, and any other value turns it on.
        if (hasKey(record, "No-Border"))
            list->setShowFrame(!switchValue(record, "No-Border"), 0x2000);
        std::string fontName;
        if (fontItem("font", fontName))
            list->font = loadFont(fontName);
        return list;
    }
};

// Makes no widget: it sets the parent's picture from the image item and answers null, so no
// control id is looked up.
class ControlCreator_BackgroundComponent : public ControlCreator {
public:
    IGViewBase* load(IGViewBase* parent, KeyValueRecord& record, const DialogSymbolTable&) override
    {
        readCommonKeys(record);
        // Only a picture view can take a background; anything else keeps what it has.
        auto* image = dynamic_cast<IGImage*>(parent);
        if (IGImageResource* picture = image ? pictureOf("image") : nullptr)
            image->setImage(picture);
        return nullptr;
    }
};

// Makes a horizontal progress bar that, unlike the HProgressBar type, also takes a font item.
class ControlCreator_ProgressBar : public ControlCreator {
public:
    IGViewBase* load(IGViewBase* parent, KeyValueRecord& record, const DialogSymbolTable& symbols) override
    {
        readCommonKeys(record);
        auto* bar = new (TRACKED("ControlCreator_ProgressBar::load IGHProgressBar"))
            IGHProgressBar(getControlId(symbols), parent, controlRect, "");
        std::string fontName;
        if (fontItem("font", fontName))
            bar->font = loadFont(fontName);
        return bar;
    }
};

// The same horizontal bar, with only the common keys read.
class ControlCreator_HProgressBar : public ControlCreator {
public:
    IGViewBase* load(IGViewBase* parent, KeyValueRecord& record, const DialogSymbolTable& symbols) override
    {
        readCommonKeys(record);
        return new (TRACKED(nullptr)) IGHProgressBar(getControlId(symbols), parent, controlRect, "");
    }
};

// A vertical bar whose picture is set from the image item when the list holds one.
class ControlCreator_VProgressBar : public ControlCreator {
public:
    IGViewBase* load(IGViewBase* parent, KeyValueRecord& record, const DialogSymbolTable& symbols) override
    {
        readCommonKeys(record);
        auto* bar = new (TRACKED(nullptr)) IGVProgressbar(getControlId(symbols), parent, controlRect, "");
        if (IGImageResource* picture = pictureOf("image"))
            bar->picture = picture;
        return bar;
    }
};

class ControlCreator_NodeProgressBar : public ControlCreator {
public:
    IGViewBase* load(IGViewBase* parent, KeyValueRecord& record, const DialogSymbolTable& symbols) override
    {
        readCommonKeys(record);
        auto* bar = new (TRACKED(nullptr)) IGNodeProgressBar(getControlId(symbols), parent, controlRect);
        std::string fileName;
        // This bar takes the picture's file name rather than a cached image.
        if (pictureItem("image", fileName))
            bar->setImage(fileName.c_str());
        // NodeCount defaults to 0, and the progress always starts at 0.
        bar->setNodeCount(hasKey(record, "NodeCount") ? intValue(record, "NodeCount") : 0);
        bar->setProgress(0);
        return bar;
    }
};

// An alpha image holding the image picture, or no picture when the item is absent.
class ControlCreator_Image : public ControlCreator {
public:
    IGViewBase* load(IGViewBase* parent, KeyValueRecord& record, const DialogSymbolTable& symbols) override
    {
        readCommonKeys(record);
        auto* image = new (TRACKED("ControlCreator_Image::load IGAlphaImage"))
            IGAlphaImage(getControlId(symbols), parent, controlRect, "");
        if (IGImageResource* picture = pictureOf("image"))
            image->setImage(picture);
        return image;
    }
};

// A plain button with a caption, tab behaviour and tooltip; it reads no pictures, font or frame
// keys.
class ControlCreator_InvisibleButton : public ControlCreator {
public:
    IGViewBase* load(IGViewBase* parent, KeyValueRecord& record, const DialogSymbolTable& symbols) override
    {
        readCommonKeys(record);
        std::string caption = tableText(record, "Caption");
        auto* button = new IGButton(getControlId(symbols), parent, controlRect, caption);
        if (hasKey(record, "Act-As-Tab"))
            button->actAsTab = switchValue(record, "Act-As-Tab");
        if (hasKey(record, "Tool-Tip"))
            button->hint = tableText(record, "Tool-Tip");
        return button;
    }
};

// A cool image with its standard and overlay pictures taken from the pic_standard and pic_overlay
// items, plus a tooltip.
class ControlCreator_CoolImage : public ControlCreator {
public:
    IGViewBase* load(IGViewBase* parent, KeyValueRecord& record, const DialogSymbolTable& symbols) override
    {
        readCommonKeys(record);
        auto* image = new (TRACKED("ControlCreator_CoolImage::load IGCoolImage"))
            IGCoolImage(getControlId(symbols), parent, controlRect);
        if (IGImageResource* picture = pictureOf("pic_standard"))
            image->standardPicture = picture;
        if (IGImageResource* picture = pictureOf("pic_overlay"))
            image->overlayPicture = picture;
        if (hasKey(record, "Tool-Tip"))
            image->hint = tableText(record, "Tool-Tip");
        return image;
    }
};

// Makes a counter from its value keys, then applies watch mode, range, font image, button faces,
// background and tooltip.
class ControlCreator_Counter : public ControlCreator {
public:
    IGViewBase* load(IGViewBase* parent, KeyValueRecord& record, const DialogSymbolTable& symbols) override
    {
        readCommonKeys(record);
        // Value, Count-Figures and Figures-Pos are passed to the constructor, so they are read
        // before the counter is made, each defaulting to zero.
        int32_t value = hasKey(record, "Value") ? intValue(record, "Value") : 0;
        int32_t figures = hasKey(record, "Count-Figures") ? intValue(record, "Count-Figures") : 0;
        Point<int> figuresPos = hasKey(record, "Figures-Pos") ? pairValue(record, "Figures-Pos") : Point<int>{0, 0};
        auto* counter = new (TRACKED("ControlCreator_Counter::load IGCounter"))
            IGCounter(getControlId(symbols), parent, controlRect, value, figuresPos, figures);
        // Rolling is turned on whenever the key is present, even when Act-As-Watch says no.
        if (hasKey(record, "Act-As-Watch")) {
            counter->watchMode = switchValue(record, "Act-As-Watch");
            counter->rolling = true;
        }
        if (hasKey(record, "Range")) {
            Point<int> range = pairValue(record, "Range");
            counter->setRange(range.x, range.y);
        }
        if (hasKey(record, "Font-TGA"))
            counter->setFontImage(textValue(record, "Font-TGA").c_str());
        // All four button images are always set; a missing key passes null for that face.
        IGImageResource* buttons[4] = {};
        const char* keys[4] = {"Button-Plus-Norm", "Button-Plus-Down", "Button-Minus-Norm", "Button-Minus-Down"};
        for (int i = 0; i < 4; ++i)
            if (hasKey(record, keys[i]))
                buttons[i] = loadImage(textValue(record, keys[i]));
        counter->setButtonImages(buttons[0], buttons[1], buttons[2], buttons[3]);
        // Show-Buttons is applied after the button images are set.
        if (hasKey(record, "Show-Buttons"))
            counter->showButtons(switchValue(record, "Show-Buttons"));
        if (hasKey(record, "Back-Image"))
            counter->backgroundImage = loadImage(textValue(record, "Back-Image"));
        if (hasKey(record, "Tool-Tip"))
            counter->hint = tableText(record, "Tool-Tip");
        return counter;
    }
};

class ControlCreator_StatisticForm : public ControlCreator {
public:
    IGViewBase* load(IGViewBase* parent, KeyValueRecord& record, const DialogSymbolTable& symbols) override
    {
        readCommonKeys(record);
        return new (TRACKED("ControlCreator_StatisticForm::load IGStatisticForm"))
            IGStatisticForm(getControlId(symbols), parent, controlRect);
    }
};

// Makes a button list and sets its layout sizes, label, progress bars, font and pictures, each
// only when its key or item is present.
class ControlCreator_ButtonList : public ControlCreator {
public:
    IGViewBase* load(IGViewBase* parent, KeyValueRecord& record, const DialogSymbolTable& symbols) override
    {
        readCommonKeys(record);
        auto* list = new (TRACKED("ControlCreator_ButtonList::load buttonList"))
            IGButtonList(getControlId(symbols), parent, controlRect);
        if (hasKey(record, "Label-Alignment")) {
            int i = keywordIndex(record, "Label-Alignment", {"left", "right", "center"});
            // left gives 0, right 2, center 1, as for static text.
            static constexpr int32_t alignments[] = {0, 2, 1};
            if (i >= 0)
                list->setLabelAlignment(alignments[i]);
        }
        if (hasKey(record, "Design-Spot-Id")) {
            list->designSpotIndex = intValue(record, "Design-Spot-Id");
            // Design-Spot-Pos is read through the subscript whenever Design-Spot-Id is present, so
            // it is added when absent and its pair starts at 0,0.
            list->designSpotPos = pairValue(record, "Design-Spot-Pos");
        }
        if (hasKey(record, "Entry-Size"))
            list->entrySize = pairValue(record, "Entry-Size");
        if (hasKey(record, "Button-Size"))
            list->buttonSize = pairValue(record, "Button-Size");
        // Either progress bar key alone turns the progress bars on.
        if (hasKey(record, "Progressbar-Pos")) {
            list->progressPos = pairValue(record, "Progressbar-Pos");
            list->progressBarsOn = true;
        }
        if (hasKey(record, "Progressbar-Size")) {
            list->progressSize = pairValue(record, "Progressbar-Size");
            list->progressBarsOn = true;
        }
        if (hasKey(record, "First-Entry-Pos"))
            list->firstEntryPos = pairValue(record, "First-Entry-Pos");
        if (hasKey(record, "Label-Pos"))
            list->setLabelPos(pairValue(record, "Label-Pos"));
        if (hasKey(record, "Label-Size"))
            list->setLabelSize(pairValue(record, "Label-Size"));
        if (hasKey(record, "Show-Frame"))
            list->showFrame = switchValue(record, "Show-Frame");
        std::string fontName;
        if (fontItem("font", fontName))
            list->setFont(loadFont(fontName));
        // These come from the picture list: ui sets the skin, thumb the thumb, and dis, glow and
        // check the matching images, each kept as built when its item is absent.
        if (IGImageResource* picture = pictureOf("ui"))
            list->setSkinImage(picture);
        if (IGImageResource* picture = pictureOf("thumb"))
            list->setThumbImage(picture);
        if (IGImageResource* picture = pictureOf("dis"))
            list->disabledImage = picture;
        if (IGImageResource* picture = pictureOf("glow"))
            list->glowImage = picture;
        if (IGImageResource* picture = pictureOf("check"))
            list->checkImage = picture;
        return list;
    }
};

// Built in this order at start-up, destroyed in the reverse order at exit.
ControlCreator_Component componentCreator;
ControlCreator_StaticText staticTextCreator;
ControlCreator_Button buttonCreator;
ControlCreator_FontButton fontButtonCreator;
ControlCreator_EditControl editControlCreator;
ControlCreator_HSlider hSliderCreator;
ControlCreator_VSlider vSliderCreator;
ControlCreator_HScrollBar hScrollBarCreator;
ControlCreator_VScrollBar vScrollBarCreator;
ControlCreator_ListBox listBoxCreator;
ControlCreator_BackgroundComponent backgroundComponentCreator;
ControlCreator_ProgressBar progressBarCreator;
ControlCreator_HProgressBar hProgressBarCreator;
ControlCreator_VProgressBar vProgressBarCreator;
ControlCreator_NodeProgressBar nodeProgressBarCreator;
ControlCreator_Image imageCreator;
ControlCreator_InvisibleButton invisibleButtonCreator;
ControlCreator_CoolImage coolImageCreator;
ControlCreator_Counter counterCreator;
ControlCreator_StatisticForm statisticFormCreator;
ControlCreator_ButtonList buttonListCreator;

} // namespace

// Each creator is registered under the Control-Type word a description uses. The registry holds
// pointers to the static creators above, which stay valid until those are destroyed at exit.
void registerControlCreators(ControlTypeRegistry& registry)
{
    registry.add("Component", &componentCreator);
    registry.add("StaticText", &staticTextCreator);
    registry.add("Button", &buttonCreator);
    registry.add("FontButton", &fontButtonCreator);
    registry.add("EditControl", &editControlCreator);
    registry.add("HSlider", &hSliderCreator);
    registry.add("VSlider", &vSliderCreator);
    registry.add("HScrollBar", &hScrollBarCreator);
    registry.add("VScrollBar", &vScrollBarCreator);
    // Registered as VListBox; a description with Control-Type ListBox finds no creator here.
    registry.add("VListBox", &listBoxCreator);
    registry.add("BackgroundComponent", &backgroundComponentCreator);
    registry.add("ProgressBar", &progressBarCreator);
    registry.add("HProgressBar", &hProgressBarCreator);
    registry.add("VProgressBar", &vProgressBarCreator);
    registry.add("Image", &imageCreator);
    registry.add("InvisibleButton", &invisibleButtonCreator);
    registry.add("CoolImage", &coolImageCreator);
    registry.add("Counter", &counterCreator);
    registry.add("StatisticForm", &statisticFormCreator);
    registry.add("ButtonList", &buttonListCreator);
    // NodeProgressBar is registered last, after ButtonList, although it is defined earlier.
    registry.add("NodeProgressBar", &nodeProgressBarCreator);
}
