/*
 * Keeps two item stores in step, row by row: the combo box lists the keys, and its edit field
 * shows the value of the selected row. control must be set before any method but add is called.
 */
#include "game/dialogs/ChoiceList.h"

#include "game/ui/IGComboBox.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGListBox.h"
#include "game/ui/SkinColours.h"

namespace {

constexpr int32_t ITEM_HEIGHT = 13;

void addRow(IGListItemStore& store, const std::string& text)
{
    store.addItem(text, -1, 0, ListItemColour, nullptr, -1, nullptr, nullptr);
}

} // namespace

ChoiceList::ChoiceList() : keyStore(ITEM_HEIGHT), valueStore(ITEM_HEIGHT) {}

void ChoiceList::add(std::string key, std::string value)
{
    // An empty key or value takes the other, so both stores keep the same length: an empty key
    // with value Easy puts Easy in both.
    addRow(keyStore, key.empty() ? value : key);
    addRow(valueStore, value.empty() ? key : value);
}

void ChoiceList::fillControl()
{
    control->setEditable(false);
    control->setItemStore(&keyStore, true);
    control->getListBox()->setSelection(0);
    if (control->getEdit() && valueStore.getItemCount() > 0)
        control->setEditText(std::string(valueStore.getItemText(0)));
    control->setOpen(false, true);
}

bool ChoiceList::selectByKey(const std::string& key)
{
    for (int32_t i = 0; i < keyStore.getItemCount(); ++i) {
        if (keyStore.getItemText(i) != key)
            continue;
        control->getListBox()->setSelection(i);
        control->setEditText(std::string(valueStore.getItemText(i)));
        return true;
    }
    return false;
}

std::string ChoiceList::getSelectedValue()
{
    // Matches the edit text against the keys, first match wins; no match gives an empty string.
    const std::string shown = control->getEdit()->getText();
    for (int32_t i = 0; i < keyStore.getItemCount(); ++i)
        if (keyStore.getItemText(i) == shown)
            return valueStore.getItemText(i);
    return {};
}
