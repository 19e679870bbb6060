/*
 * Checks ChoiceList on an IGComboBox built by the fixture: entries are added as two strings, kept
 * in keyStore and valueStore, and fillControl puts them into the combo box. After the fill, the
 * edit field shows the second string of row 0. selectByKey matches whole strings, case and spaces
 * included, and a miss leaves the shown text alone. A pick made in the drop list shows that row's
 * first string, and getSelectedValue then gives the second string of the first row with that key.
 */
#include "game/dialogs/ChoiceList.h"

#include "fixtures/PackedSampleData.h"
#include "game/ui/EditRig.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGComboBox.h"
#include "game/ui/IGListBox.h"
#include "game/ui/ImageCache.h"

#include <gtest/gtest.h>

namespace {

class ChoiceLists : public testing::Test {
protected:
    // ChoiceList does not create its control, so each test hands it a combo box placed under the
    // rig's dialog view.
    ChoiceLists() { choices.control = new IGComboBox(7, rig.dialog, {10, 10, 100, 100}, 16, 0); }
    // Deletes the rig's root view and empties the image and font caches so the next test starts
    // without leftovers.
    ~ChoiceLists() override
    {
        delete rig.root;
        rig.root = nullptr;
        clearImageCache();
        flushFonts();
    }
    // Reads the text in the combo box's edit field, which is what the user sees.
    std::string shown() { return choices.control->getEdit()->getText(); }

    PackedSampleData data;
    EditRig rig;
    ChoiceList choices;
};

TEST_F(ChoiceLists, an_empty_list_finds_nothing_and_reads_empty)
{
    choices.fillControl();
    EXPECT_FALSE(choices.selectByKey(""));
    EXPECT_EQ(choices.getSelectedValue(), "");
}

TEST_F(ChoiceLists, fill_shows_value_row_0_and_lookups_go_through_the_keys)
{
    choices.add("fewer than", "less");
    choices.add("exactly", "equals");
    choices.add("", "greater");
    choices.add("same", "");
    choices.add("exactly", "second");
    choices.fillControl();
    EXPECT_EQ(shown(), "less");
    EXPECT_FALSE(choices.control->isOpen);
    // The field shows a value that is no key.
    EXPECT_EQ(choices.getSelectedValue(), "");

    EXPECT_TRUE(choices.selectByKey("exactly"));
    EXPECT_EQ(choices.control->getListBox()->getSelection(), 1);
    EXPECT_EQ(shown(), "equals");
    EXPECT_TRUE(choices.selectByKey("greater"));
    EXPECT_EQ(choices.getSelectedValue(), "greater");
    EXPECT_TRUE(choices.selectByKey("same"));
    EXPECT_EQ(choices.getSelectedValue(), "same");
    for (const char* near : {"Exactly", "exactly ", "fewer"})
        EXPECT_FALSE(choices.selectByKey(near)) << near;
    EXPECT_EQ(shown(), "same");

    // A pick in the drop list shows its key; the first of two equal keys wins.
    choices.control->setSelection(4, false);
    EXPECT_EQ(shown(), "exactly");
    EXPECT_EQ(choices.getSelectedValue(), "equals");
    EXPECT_EQ(choices.keyStore.getItemCount(), choices.valueStore.getItemCount());
}

} // namespace
