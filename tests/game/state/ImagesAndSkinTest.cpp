/*
 * Checks the image cache and the skinning helpers against the packed sample data. loadImage gives
 * one resource per exact name and keeps names that differ only in letter case apart. A name with
 * no file still gets a resource, but it draws nothing and is reported once on stderr.
 * loadStandardImages fills the global standard image pointers, and skinListBox and skinScrollBar
 * put a store and the scroll-bar pictures onto list boxes and sliders. Views are made with new
 * under the fixture's root environment, whose destructor deletes them.
 */
#include "functional/framework/Log.h"
#include "functional/render/SurfaceDesc.h"
#include "game/ui/ImageCache.h"
#include "game/state/ListSkin.h"
#include "game/state/StandardImages.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGListItemStore.h"
#include "game/ui/IGSlider.h"
#include "game/ui/IGViewEnvironment.h"

#include "fixtures/PackedSampleData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ImagesAndSkin : public testing::Test {
protected:
    ImagesAndSkin()
    {
        // The process's first log line carries the system report: have it outside any capture.
        logPrintf("%s", "");
    }
    // Deleting a child must unlink it from root, or firstChild never changes and this loop never
    // ends.
    ~ImagesAndSkin() override
    {
        while (root.firstChild)
            delete root.firstChild;
    }
    // A resource counts as drawable only when it is non-null, getInfo succeeds and the reported
    // width is positive.
    static bool draws(IGImageResourceBase* image)
    {
        SurfaceDesc desc;
        return image && image->getInfo(desc) && desc.width > 0;
    }
    // Matches may overlap, since each search restarts one character after the last match's start:
    // "aaa" holds "aa" twice.
    static size_t count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    PackedSampleData data;
    IGViewEnvironment root{{0, 0, 800, 600}};
};

TEST_F(ImagesAndSkin, one_resource_per_name_letter_case_apart_and_one_report_per_missing_name)
{
    // Capture starts after the constructor's empty log line, so the system report stays out of the
    // log counted below.
    testing::internal::CaptureStderr();
    IGImageResource* ui = loadImage("ui.tga");
    IGImageResource* upper = loadImage("UI.TGA");
    IGImageResource* missing = loadImage("no_such_picture.tga");
    EXPECT_EQ(loadImage("ui.tga"), ui);
    EXPECT_EQ(loadImage("no_such_picture.tga"), missing);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(upper, ui);
    EXPECT_TRUE(draws(ui));
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(draws(missing));
    // One line for two requests: the second lookup of the missing name comes from the cache and is
    // not reported again.
    EXPECT_EQ(count(log, "DataMissing: 0 no_such_picture.tga"), 1u) << log;

    // Cleared, a name gets a fresh resource.
    const uint32_t oldId = ui->id;
    clearImageCache();
    standardUiImage = nullptr;  // the standard pointers named cached resources
    EXPECT_NE(loadImage("ui.tga")->id, oldId);
}

TEST_F(ImagesAndSkin, standard_images_load_once_and_both_glows_are_one_picture)
{
    loadStandardImages();
    IGImageResource* const loaded[] = {standardUiImage,     standardOkImage,     standardOkPressedImage,
                                       standardOkGlowImage, standardCancelImage, standardCancelPressedImage};
    for (IGImageResource* image : loaded)
        EXPECT_NE(image, nullptr);
    EXPECT_TRUE(draws(standardUiImage));
    // The cancel glow is not a picture of its own; it names the OK glow's resource.
    EXPECT_EQ(standardCancelGlowImage, standardOkGlowImage);
    EXPECT_EQ(standardOkImage, loadImage("buttok_norm.tga"));
    IGImageResource* ok = standardOkImage;
    // Nulling the pointer shows whether the second call assigns it again; it is put back below so
    // later code still sees the loaded image.
    standardOkImage = nullptr;
    loadStandardImages();  // the skin is there already: nothing is loaded again
    EXPECT_EQ(standardOkImage, nullptr);
    standardOkImage = ok;
}

TEST_F(ImagesAndSkin, a_skinned_list_shows_its_store_from_the_top_with_the_first_item_selected)
{
    IGListItemStore store(13);
    for (int i = 0; i < 30; ++i)
        store.addItem("row " + std::to_string(i), -1, 0, 0xFFFF, nullptr, -1, nullptr, nullptr);
    // With null views both calls must return without touching the store.
    skinListBox(nullptr, &store);
    skinScrollBar(nullptr, true);
    EXPECT_EQ(store.getItemCount(), 30);

    auto* list = new IGListBox(20, &root, {10, 10, 120, 100}, 16, true);
    list->setDropDownOpen(true);
    // The open drop-down and non-zero offset are set first so the checks below show that skinning
    // resets them.
    list->scrollOffset = 40;
    skinListBox(list, &store);
    EXPECT_EQ(list->itemStore, &store);
    EXPECT_EQ(list->scrollOffset, 0);
    EXPECT_EQ(list->selection, 0);
    EXPECT_FALSE(list->isOpen);
    EXPECT_TRUE(list->showFrame);
    EXPECT_EQ(list->frameColor, 0xE000);
    ASSERT_NE(list->slider, nullptr);
    EXPECT_TRUE(list->slider->showArrows);
    EXPECT_EQ(list->slider->thumbImage, loadImage("MM_thumb_vert.tga"));
    EXPECT_EQ(list->slider->firstArrowImage, loadImage("MM_arrow_up.tga"));
    EXPECT_EQ(list->slider->secondArrowImage, loadImage("MM_arrow_down.tga"));
    EXPECT_EQ(list->slider->slotImage, loadImage("MM_SlotTile.tga"));
}

TEST_F(ImagesAndSkin, a_horizontal_bar_gets_the_vertical_thumb_side_arrows_and_keeps_its_slot)
{
    auto* bar = new IGSlider(30, &root, {0, 0, 200, 16}, false, "");
    IGImageResource* ownSlot = loadImage("ui.tga");
    bar->slotImage = ownSlot;
    // The horizontal bar keeps the slot image it already had, yet still gets the vertical thumb,
    // and its arrows are the left and right pictures.
    skinScrollBar(bar, false);
    EXPECT_EQ(bar->thumbImage, loadImage("MM_thumb_vert.tga"));
    EXPECT_EQ(bar->slotImage, ownSlot);
    EXPECT_TRUE(bar->showArrows);
    EXPECT_EQ(bar->firstArrowImage, loadImage("pfeile_links.tga"));
    EXPECT_EQ(bar->secondArrowImage, loadImage("pfeile_rechts.tga"));
    EXPECT_EQ(bar->firstArrowLength, 16);
    EXPECT_TRUE(draws(loadImage("pfeile_links.tga")));
    EXPECT_TRUE(draws(loadImage("pfeile_rechts.tga")));
}

} // namespace
