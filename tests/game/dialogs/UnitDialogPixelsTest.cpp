// The settler dialog drawn through the accelerated driver (llvmpipe when
// headless) on the sample data: its toggles show their checked overlay.
// ZK3_UNIT_DIALOG_SHOT=<file.ppm> keeps the screen.
#include "UnitDialogRig.h"

#include "fixtures/ScreenRig.h"

namespace {

struct UnitDialogPixels : UnitDialogRig {};

TEST_F(UnitDialogPixels, a_married_settler_shows_married_checked_and_single_not)
{
    const RecordHandle settler = make(Settler, {20, 20});
    family(settler, {Spouse, Son});
    constexpr int32_t W = 640, H = 480;
    // The program has one drawing context: the screen's takes the place of the started editor's.
    delete thePainterEnvironment;
    ScreenRig rig(W, H);
    ASSERT_TRUE(rig.ready()) << "no packed data or no OpenGL 2.1 device";
    loadBarFont();
    auto* dialog = new EIGUnitDialog(312, &rig.root(), Rect{0, 0, 300, 280}, "Unit", idOf(settler));
    ASSERT_NE(dialog->dialogRoot, nullptr);
    auto* single = dynamic_cast<IGButton*>(dialog->dialogRoot->childFromID(100));
    auto* married = dynamic_cast<IGButton*>(dialog->dialogRoot->childFromID(101));
    ASSERT_TRUE(single && married);
    ASSERT_TRUE(married->checked);
    const std::vector<uint16_t> pixels = rig.grab();
    ASSERT_EQ(pixels.size(), size_t(W) * H);
    rig.writeShotIfAsked("ZK3_UNIT_DIALOG_SHOT", pixels);
    // The checked toggle differs from itself unchecked by its overlay.
    Rect r;
    married->getAbsolutePosition(r);
    married->checked = false;
    const std::vector<uint16_t> plain = rig.grab();
    int differing = 0;
    for (int32_t y = r.y; y < r.y + r.height; ++y)
        for (int32_t x = r.x; x < r.x + r.width; ++x)
            differing += pixels[size_t(y) * W + size_t(x)] != plain[size_t(y) * W + size_t(x)];
    EXPECT_GT(differing, 20);
    EXPECT_FALSE(single->checked);
    delete dialog;
}

} // namespace
