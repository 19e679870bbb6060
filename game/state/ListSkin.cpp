/*
 * Gives list boxes and their scroll bars the editor's look. skinListBox binds the store, closes
 * the drop-down, frames the list, skins its slider as vertical through skinScrollBar and selects
 * the first item.
 */
#include "game/state/ListSkin.h"

#include "game/ui/IGImageResource.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGSlider.h"
#include "game/ui/ImageCache.h"
#include "game/ui/SkinColours.h"

void skinListBox(IGListBox* list, IGListItemStore* store)
{
    if (!list)
        return;
    list->setItemStore(store);
    list->setDropDownOpen(false);
    list->setShowFrame(true, ListFrameColour);
    skinScrollBar(list->slider, true);
    // The selection is set after the store is bound, so item 0 refers to the new store.
    list->setSelection(0);
}

void skinScrollBar(IGSlider* slider, bool vertical)
{
    if (!slider)
        return;
    // The editor has one thumb picture for both orientations.
    slider->setThumbImage(loadImage("MM_thumb_vert.tga"));
    slider->showArrows = true;
    if (vertical) {
        slider->setArrowLeftImage(loadImage("MM_arrow_up.tga"));
        slider->setArrowRightImage(loadImage("MM_arrow_down.tga"));
        slider->slotImage = loadImage("MM_SlotTile.tga");
    } else {
        slider->setArrowLeftImage(loadImage("pfeile_links.tga"));
        slider->setArrowRightImage(loadImage("pfeile_rechts.tga"));
    }
}
