// The drop-down choice field: a one-line text field with a drop button at its
// right end that drops a list of choices below it. Picking a choice copies its
// text into the field and notifies 10; opening and closing notify 0x4000 and
// 0x4001, so that a parent can make room for the list. The choices are the
// items of a store the owner fills and keeps.
#pragma once

#include "game/ui/IGCaptionView.h"
#include "game/ui/IGListItemStore.h"

#include <string>

class IGEdit;
class IGFontButton;
class IGListBox;

struct ComboBoxStyle {
    int32_t buttonWidth;
    int32_t buttonShift;
    int32_t editTop;
    int32_t buttonTop;
    int32_t listWidthCut;
    int32_t listGap;
    int32_t editLeft;
};

extern const ComboBoxStyle comboBoxStyles[3];

class IGComboBox : public IGCaptionView {
public:
    static constexpr int32_t EDIT_ID = 100;
    static constexpr int32_t BUTTON_ID = 200;
    static constexpr int32_t LIST_ID = 300;
    static constexpr int32_t OPENED = 0x4000;
    static constexpr int32_t CLOSED = 0x4001;

    // A style outside 0 to 2 is style 0.
    IGComboBox(int32_t id, IGViewBase* parent, const Rect& rect, int32_t editHeight, int32_t style);
    ~IGComboBox() override;

    void onNotify(IGViewBase* sender, int32_t code) override;
    bool onPress(const Point<int>& p, int32_t key) override;

    // Attaches a store (not owned) and selects item 0.
    void setItemStore(IGListItemStore* store, bool notifyParent);
    // Clamped to the items; shows the item's text and selects the first item containing it.
    void setSelection(int32_t index, bool notifyParent);
    void setOpen(bool open, bool notifyParent);
    void setHint(std::string text);
    // False makes a list of fixed choices whose field only shows the choice.
    void setEditable(bool on);
    int32_t getSelection() const;
    const std::string& getText();
    IGEdit* getEdit() const { return edit; }
    IGListBox* getListBox() const { return listBox; }

    // Selects the first item whose text holds `text` from byte `start` on, and
    // scrolls the list to it; true when one matched.
    bool findItem(const std::string& text, uint32_t start);
    void setEditText(const std::string& text);

    const ComboBoxStyle* style;
    IGEdit* edit = nullptr;
    IGFontButton* dropButton = nullptr;
    IGListBox* listBox = nullptr;
    IGListItemStore* itemStore = nullptr;
    bool isOpen = true;
    std::map<int32_t, IGListItem>::const_iterator searchCursor;
    bool editable = true;
    int32_t editHeight;
    int32_t openHeight;
};
