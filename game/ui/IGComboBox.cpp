/*
 * Combines an edit field, a list box and a drop button into a combo box. The button's click
 * toggles setOpen(), which shows the list and switches the height between openHeight and the
 * closed height. Picking from the list or pressing Enter copies the item's text into the edit
 * field. Typing searches the items for a substring, and the list opens when nothing matches. Every
 * notification to the parent may delete the combo, so later steps first check a ViewLifeGuard.
 */
#include "game/ui/IGComboBox.h"

#include "functional/framework/Game.h"
#include "functional/framework/TrackedHeap.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGFontButton.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGSlider.h"
#include "game/ui/SkinColours.h"
#include "platform/Window.h"
#include "game/ui/ImageCache.h"

#include <algorithm>

const ComboBoxStyle comboBoxStyles[3] = {
    {32, 0, 2, 0, 32, 2, 0},
    {31, -2, 0, 2, 0, -6, 0},
    {31, -20, 2, 0, 0, 2, 20},
};

namespace {

namespace keys = platform::keys;

constexpr int32_t buttonHeight = 32;
constexpr int32_t filterPrintableAndTab = 7;
constexpr uint16_t editFrameColor = 0x9000;
constexpr int32_t buttonClicked = 2;
constexpr int32_t listPicked = 10;
constexpr int32_t editEnter = 0x1000;
constexpr int32_t editChanged = 0x1002;
constexpr int32_t editEmptied = 0x1003;

bool shiftHeld()
{
    return theGame && theGame->isKeyDown(keys::EitherShift);
}

} // namespace

// A style index outside 0..2 falls back to style 0; the height given here becomes the open height.
IGComboBox::IGComboBox(int32_t id, IGViewBase* parent, const Rect& rect, int32_t editHeight, int32_t styleIndex)
    : IGCaptionView(id, parent, rect, ""),
      style(&comboBoxStyles[styleIndex >= 0 && styleIndex <= 2 ? styleIndex : 0]),
      editHeight(editHeight),
      openHeight(rect.height)
{
    const ComboBoxStyle& s = *style;
    const int32_t w = rect.width, h = rect.height, e = editHeight;
    // Without the sample font the fields keep the default one: the edit control needs a font.
    if (BitMapFont* loaded = loadFont("arn_w"))
        font = loaded;

    edit = new (TRACKED("IGComboBox::IGComboBox IGEdit"))
        IGEdit(EDIT_ID, this, {s.editLeft, s.editTop, w - s.buttonWidth - s.editLeft, e}, "");
    edit->setFilter(filterPrintableAndTab);
    edit->setMultiLine(false);
    edit->setFont(font, true);
    edit->setMargins({1, 1}, {1, 1}, true);
    edit->setShowFrame(true, editFrameColor);

    // The list starts below the edit field plus the style's gap and takes the rest of the height.
    const int32_t listTop = s.editTop + e + s.listGap;
    listBox = new (TRACKED("IGComboBox::IGComboBox IGListBox"))
        IGListBox(LIST_ID, this, {0, listTop, w - s.listWidthCut, h - e - s.editTop - s.listGap}, 0, true);
    listBox->setShowFrame(true, ListFrameColour);
    listBox->font = font;
    listBox->setTextMargins(0, 0, 0, 0);
    // The list box may have no slider, so the skinning is skipped then.
    if (IGSlider* slider = listBox->slider) {
        slider->setThumbImage(loadImage("MM_thumb_vert.tga"));
        slider->showArrows = true;
        slider->setArrowLeftImage(loadImage("MM_arrow_up.tga"));
        slider->setArrowRightImage(loadImage("MM_arrow_down.tga"));
        slider->slotImage = loadImage("MM_SlotTile.tga");
    }

    dropButton = new (TRACKED("IGComboBox::IGComboBox IGFontButton")) IGFontButton(
        BUTTON_ID, this, {w - s.buttonWidth + s.buttonShift, s.buttonTop, s.buttonWidth, buttonHeight}, true, "");
    dropButton->toggle = true;
    // Checked while the left button is down on it, back when released outside.
    dropButton->actAsTab = true;

    // Asks for the closed state without telling the parent; setOpen does nothing when isOpen
    // already matches.
    setOpen(false, false);
}

IGComboBox::~IGComboBox() = default;

void IGComboBox::setOpen(bool open, bool notifyParent)
{
    // Unchanged state returns early, so no duplicate open or close notification is sent.
    if (open == isOpen)
        return;
    isOpen = open;
    listBox->setVisible(open);
    dropButton->checked = open && dropButton->toggle;
    const Point<int> origin{0, 0};
    dropButton->setNormalPicture(origin, loadImage(open ? "MM_up0_norm.tga" : "MM_down0_norm.tga"));
    dropButton->setCheckedPicture(origin, loadImage(open ? "MM_up0_down.tga" : "MM_down0_down.tga"));
    dropButton->setHoveredPicture(origin, loadImage("MM_3132_glow.tga"));
    // Closed, the view is only as tall as the edit row. For example, editTop 2, buttonWidth 32 and
    // editHeight 20 give 34.
    rect.height = open ? openHeight : style->editTop + std::max(style->buttonWidth, editHeight);
    onPosition();
    if (notifyParent)
        notify(open ? OPENED : CLOSED);
}

void IGComboBox::setItemStore(IGListItemStore* store, bool notifyParent)
{
    itemStore = store;
    // The cursor pointed into the previous store, so it is reset first.
    searchCursor = {};
    listBox->setItemStore(store);
    setSelection(0, notifyParent);
}

void IGComboBox::setSelection(int32_t index, bool notifyParent)
{
    // With no items, findItem("") takes its fallback, which clears the selection and, unless the
    // box is editable, the text.
    if (!itemStore || itemStore->getItemCount() == 0) {
        findItem("", 0);
    } else {
        index = std::clamp(index, 0, itemStore->getItemCount() - 1);
        const std::string text = itemStore->getItemText(index);
        setEditText(text);
        findItem(text, 0);
    }
    if (notifyParent)
        notify(listPicked);
}

bool IGComboBox::findItem(const std::string& text, uint32_t start)
{
    // Searches linearly in store order for the text from offset start, adding up item heights so
    // the list can scroll to the match. With heights of 12, the third item's top is 24.
    // searchCursor is left on the match.
    if (itemStore && itemStore->getItemCount() > 0 && !text.empty()) {
        int64_t top = 0;
        for (searchCursor = itemStore->items.cbegin(); searchCursor != itemStore->items.cend(); ++searchCursor) {
            const IGListItem& item = searchCursor->second;
            if (item.text.size() > start && item.text.find(text, start) != std::string::npos) {
                listBox->setSelection(searchCursor->first);
                listBox->scrollTo(int32_t(std::min<int64_t>(top, INT32_MAX)));
                return true;
            }
            top += item.itemHeight;
        }
    }
    // An editable box keeps the typed text when nothing matches; otherwise the first item, or an
    // empty text, is restored.
    if (editable)
        return false;
    if (!itemStore || itemStore->getItemCount() == 0) {
        listBox->setSelection(-1);
        setEditText("");
    } else {
        listBox->setSelection(0);
        listBox->scrollTo(0);
        setEditText(itemStore->getItemText(0));
    }
    return false;
}

void IGComboBox::setEditText(const std::string& text)
{
    // Our own change must not come back as 0x1002 or 0x1003.
    edit->setNotifyEmpty(false);
    edit->setTextString(text, true);
    edit->setNotifyEmpty(true);
}

// The same hint goes to the box and its three parts.
void IGComboBox::setHint(std::string text)
{
    IGViewBase::setHint(text);
    listBox->setHint(text);
    edit->setHint(text);
    dropButton->setHint(text);
}

void IGComboBox::setEditable(bool on)
{
    editable = on;
    // Turning editing off makes the field a text box; turning it on does not undo that.
    if (!on)
        edit->setActAsTextBox(true, false);
}

int32_t IGComboBox::getSelection() const
{
    return listBox->getSelection();
}

const std::string& IGComboBox::getText()
{
    return edit->getText();
}

void IGComboBox::onNotify(IGViewBase* sender, int32_t code)
{
    ViewLifeGuard self(this);
    if (sender == dropButton && code == buttonClicked) {
        setOpen(!isOpen, true);
    } else if (sender == listBox && code == listPicked) {
        setSelection(listBox->getSelection(), true);
        if (self.alive())
            setOpen(false, true);
    } else if (sender == edit && code == editEnter) {
        if (!editable)
            setSelection(listBox->getSelection(), true);
        if (self.alive())
            setOpen(false, true);
    } else if (sender == edit && code == editChanged) {
        // A Tab in the text (the filter lets it through) accepts the current list selection;
        // otherwise a match closes the list and no match opens it.
        const std::string typed = edit->getText();
        if (typed.find('\t') != std::string::npos) {
            setSelection(listBox->getSelection(), true);
        } else {
            const bool found = findItem(typed, 0);
            setOpen(!found, true);
        }
    } else if (sender == edit && code == editEmptied) {
        if (!editable)
            setSelection(listBox->getSelection(), true);
    }
}

bool IGComboBox::onPress(const Point<int>& p, int32_t key)
{
    // Only Up and Down are handled here; other keys go to the base class.
    if (key != keys::Down && key != keys::Up)
        return IGCaptionView::onPress(p, key);
    ViewLifeGuard self(this);
    // The step is added in 64 bits so it cannot overflow, and setSelection clamps it to the items:
    // no selection (-1) plus Down becomes 0.
    const int64_t step = key == keys::Down ? 1 : -1;
    setSelection(int32_t(std::clamp<int64_t>(listBox->getSelection() + step, INT32_MIN, INT32_MAX)), true);
    // With Shift held, Down also opens the list and Up closes it.
    if (self.alive() && shiftHeld())
        setOpen(key == keys::Down, true);
    return true;
}
