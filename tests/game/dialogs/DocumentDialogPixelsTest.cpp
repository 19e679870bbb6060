// The map information dialog with its map picture and the new map dialog at
// 1024 x 768, drawn with the sample data through the accelerated driver and
// read back from the screen. ZK3_MAPINFO_SHOT and ZK3_NEWMAP_SHOT name files
// for the screens.
#include "game/dialogs/MapImageView.h"
#include "game/dialogs/MapInfoViewDialog.h"
#include "game/dialogs/NewMapDialog.h"
#include "game/map/MapStore.h"
#include "game/main/Configuration.h"
#include "game/ui/IGCoolButton.h"

#include "fixtures/Rgb565.h"
#include "fixtures/ScreenRig.h"

#include <gtest/gtest.h>

namespace {

struct DocumentDialogPixels : testing::Test {
    DocumentDialogPixels()
    {
        saved = theConfiguration;
        theConfiguration.width = 1024;
        theConfiguration.height = 768;
    }
    ~DocumentDialogPixels() override
    {
        editorEnvironment = nullptr;
        theConfiguration = saved;
    }
    Configuration saved;
};

TEST_F(DocumentDialogPixels, map_information_shows_the_map_picture)
{
    ScreenRig rig(1024, 768);
    ASSERT_TRUE(rig.ready());
    EditorEnvironment frame;
    editorEnvironment = &frame;
    // Bands of water, grass and desert types across a 64 x 32 map.
    MapStore map(nullptr, 0);
    map.setSize(64, 32);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 64; ++x)
            map.setTerrainAt({x, y}, uint32_t(x < 20 ? 2 : x < 44 ? 7 : 11) << 8);
    openMapInfoViewDialog();
    MapInfoViewDialog* dialog = MapInfoViewDialog::instance;
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->rect, (Rect{246, 159, 532, 450}));
    dialog->mapImageView->refresh(&map);
    const std::vector<uint16_t> screen = rig.grab();
    rig.writeShotIfAsked("ZK3_MAPINFO_SHOT", screen);
    ASSERT_EQ(screen.size(), size_t(1024 * 768));
    auto at = [&](int32_t x, int32_t y) { return screen[size_t(y) * 1024 + size_t(x)]; };
    // The picture fills the preview: its middle differs from the dialog's ground beside it.
    const int32_t px = 246 + 10, py = 159 + 160;
    EXPECT_NE(at(px + 256, py + 128), at(246 + 5, py + 128));
    EXPECT_NE(at(px + 150, py + 100), at(px + 350, py + 100)) << "two terrain bands, two colours";
    delete dialog;
    EXPECT_EQ(MapInfoViewDialog::instance, nullptr);
}

TEST_F(DocumentDialogPixels, the_new_map_dialog_with_its_create_button)
{
    ScreenRig rig(1024, 768);
    ASSERT_TRUE(rig.ready());
    EditorEnvironment frame;
    editorEnvironment = &frame;
    loadBarFont();
    openNewMapDialog();
    auto* dialog = dynamic_cast<NewMapDialog*>(rig.root().childFromID(NEW_MAP_DIALOG_ID));
    ASSERT_NE(dialog, nullptr);
    const std::vector<uint16_t> screen = rig.grab();
    rig.writeShotIfAsked("ZK3_NEWMAP_SHOT", screen);
    auto at = [&](int32_t x, int32_t y) { return screen[size_t(y) * 1024 + size_t(x)]; };
    // The create button shows its "down" picture while it is not pressed: the light face.
    const int32_t bx = 362 + 190, by = 234 + 260;
    EXPECT_TRUE(near565(at(bx + 4, by + 4), Rgb{0.6, 0.6, 0.65})) << "create button face";
    delete dialog;
}

} // namespace
