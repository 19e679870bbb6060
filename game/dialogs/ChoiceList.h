// Rows of a key and a value bound to one combo box of an editor dialog: the
// drop list shows the keys, the dialog reads back the value of the key shown.
#pragma once

#include "game/ui/IGListItemStore.h"

#include <string>

class IGComboBox;

class ChoiceList {
public:
    ChoiceList();

    // An empty half takes the other half's text.
    void add(std::string key, std::string value);
    // Binds the keys to the combo box; its field shows value row 0.
    void fillControl();
    bool selectByKey(const std::string& key);
    // The value of the key the field shows, or the empty text.
    std::string getSelectedValue();

    IGComboBox* control = nullptr; // not owned; set by the dialog
    IGListItemStore keyStore;
    IGListItemStore valueStore;
};
