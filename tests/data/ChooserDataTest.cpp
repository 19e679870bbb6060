// What the text prompt, the choosers and the mission tree view take from the
// packed zk3.ca: the choosers' description, title text, tab pictures and font.
#include "functional/dialog/DialogSymbolTable.h"
#include "functional/fs/StringTable.h"
#include "functional/render/DataCache.h"
#include "game/dialogs/DialogLoader.h"
#include "game/ui/FontCache.h"
#include "game/ui/ImageCache.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGStaticText.h"
#include "game/ui/IGViewEnvironment.h"

#include "fixtures/PackedSampleData.h"
#include "DataFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using datatest::overlaps;

// The fixture opens the packed archive that every load below reads from, and the test stops here
// when it has none.
TEST(ChooserData, the_chooser_description_holds_its_buttons_clear_of_the_list)
{
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    IGViewEnvironment root{{0, 0, 1024, 768}};
    // The description names its controls; registering these names first gives them the numbers
    // 100, 101 and 103 that childFromID looks up below. Clearing them right after the load keeps
    // them from reaching later loads.
    registerDialogSymbol("ok", 100);
    registerDialogSymbol("cancel", 101);
    registerDialogSymbol("foldername", 103);
    const Rect area{0, 0, 350, 250};
    IGAlphaImage* dialog = loadDialog("cmpfiledlg.dlg", &root, &area);
    clearDialogSymbols();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->rect, area);
    int controls = 0;
    for (IGViewBase* child = dialog->firstChild; child; child = child->next, ++controls) {
        SCOPED_TRACE(child->id);
        const Rect& r = child->rect;
        // Each control must lie inside 340 x 224, which is 10 pixels short of the area's width and
        // 26 short of its height.
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= 340 && r.y + r.height <= 224);
        // The box spans x 40 to 249 and y 60 to 169. Because overlaps uses strict comparisons, a
        // control that ends at x = 40 or starts at y = 170 only touches it and passes.
        EXPECT_FALSE(overlaps(r, Rect{40, 60, 210, 110})) << "the combo box's place while its list is open";
    }
    // The count rises in the loop's step, so it counts every child. A fourth control fails here
    // even if it passes the checks above.
    EXPECT_EQ(controls, 3);
    auto* ok = dynamic_cast<IGCoolButton*>(dialog->childFromID(100));
    auto* cancel = dynamic_cast<IGCoolButton*>(dialog->childFromID(101));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    // These compare pointers, so each check holds only when loadImage returns the same object the
    // loader gave the button.
    EXPECT_EQ(ok->standardPicture, static_cast<IGImageResourceBase*>(loadImage("buttok_norm.tga")));
    EXPECT_EQ(ok->pressedPicture, static_cast<IGImageResourceBase*>(loadImage("buttok_down.tga")));
    EXPECT_EQ(cancel->standardPicture, static_cast<IGImageResourceBase*>(loadImage("buttcanc_norm.tga")));
    EXPECT_NE(dynamic_cast<IGStaticText*>(dialog->childFromID(103)), nullptr);
    delete dialog;
}

TEST(ChooserData, the_title_the_tree_tabs_and_the_tree_font_are_packed)
{
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    // The title text is looked up by its number in the string table packed into the archive.
    const char* title = loadTableString(41662);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, "Choose a file");
    for (const char* name : {"eigtab_unchecked.tga", "eigtab_checked.tga"}) {
        ImageDataCacheNode* image = theDataCache().loadImage(name);
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->surface.width, 93) << name;
        EXPECT_EQ(image->surface.height, 32) << name;
    }
    // The checked overlay is a frame: clear in its middle, so the tab shows through.
    ImageDataCacheNode* mark = theDataCache().loadImage("eigtab_checked.tga");
    // With a width of 93, index 16 * 93 + 46 is row 16, column 46: the middle of the 93 x 32
    // picture. Shifting by 12 keeps the pixel's top four bits, which must be zero there.
    EXPECT_EQ(static_cast<const uint16_t*>(mark->surface.pixels)[16 * 93 + 46] >> 12, 0);
    EXPECT_NE(loadFont("albertus"), nullptr);
    flushFonts();
}

} // namespace
