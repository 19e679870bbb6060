// Picks in the goal edit dialog's lists, made as their drop lists report a
// row the user clicked.
#pragma once

#include "game/dialogs/ChoiceList.h"
#include "game/goals/MissiongoalParser.h"
#include "game/ui/IGComboBox.h"
#include "game/ui/IGListBox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

inline void pickChoice(ChoiceList* list, int32_t row)
{
    list->control->getListBox()->setSelection(row);
    list->control->onNotify(list->control->getListBox(), 10);
}

// The goal type row of a definition's function; a failure when none has it.
inline int32_t definitionRowOf(const MissiongoalParser& parser, const std::string& function)
{
    for (size_t i = 0; i < parser.definitions.size(); ++i)
        if (parser.definitions[i].function == function)
            return int32_t(i);
    ADD_FAILURE() << function;
    return -1;
}

// The row of a key, or -1.
inline int32_t choiceRowOf(const ChoiceList* list, const std::string& key)
{
    for (int32_t i = 0; i < list->keyStore.getItemCount(); ++i)
        if (list->keyStore.getItemText(i) == key)
            return i;
    return -1;
}
