// One look for the list boxes and scroll bars of the editor's dialogs: the
// editor's scroll-bar pictures, a framed list, the first item selected.
#pragma once

class IGListBox;
class IGListItemStore;
class IGSlider;

// Binds the list to the store and skins it; a null list is left alone.
void skinListBox(IGListBox* list, IGListItemStore* store);
// A horizontal bar keeps its slot picture; a null slider is left alone.
void skinScrollBar(IGSlider* slider, bool vertical);
