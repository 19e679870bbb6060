// Every packed dialog description, loaded as the editor loads it: no control
// covers another unless it is the picture or group that holds it, every
// caption fits its rectangle in its own font, and a check box's mark leaves
// its caption free.
#include "fixtures/PackedSampleData.h"
#include "game/dialogs/DialogLoader.h"
#include "game/ui/BitMapFont.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGImage.h"
#include "game/ui/IGImageResource.h"
#include "game/ui/IGStaticText.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/PaintFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

bool overlaps(const Rect& a, const Rect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool contains(const Rect& outer, const Rect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// A picture or a bare group: the controls inside it are meant to lie on it.
bool holdsOthers(IGViewBase* view)
{
    return dynamic_cast<IGImage*>(view) || typeid(*view) == typeid(IGCaptionView);
}

std::vector<std::string> packedDescriptions()
{
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(ZK3_BINARY_DIR) / "data" / "stage" / "none"))
        if (entry.path().extension() == ".dlg")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int measured = 0;  // captions measured in a loaded font with some width

Point<int> textSize(const std::string& text, BitMapFont* font)
{
    Point<int> size{0, 0};
    measureText(text.c_str(), int32_t(text.size()), font, size);
    measured += size.x > 0;
    return size;
}

std::string where(IGViewBase* view)
{
    const Rect& r = view->rect;
    std::string caption;
    if (auto* c = dynamic_cast<IGCaptionView*>(view))
        caption = " \"" + c->caption + "\"";
    return "control " + std::to_string(view->id) + caption + " at " + std::to_string(r.x) + "," +
           std::to_string(r.y) + " " + std::to_string(r.width) + "x" + std::to_string(r.height);
}

TEST(DialogLayoutData, no_control_covers_another_and_every_caption_fits_in_its_font)
{
    PackedSampleData data;
    ASSERT_NE(data.archive, nullptr);
    const std::vector<std::string> names = packedDescriptions();
    ASSERT_GE(names.size(), 20u);
    IGViewEnvironment root{{0, 0, 1024, 768}};
    const Rect area{0, 0, 1024, 768};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        IGAlphaImage* dialog = loadDialog(name, &root, &area);
        ASSERT_NE(dialog, nullptr);
        std::vector<IGViewBase*> controls;
        for (IGViewBase* child = dialog->firstChild; child; child = child->next)
            controls.push_back(child);
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j) {
                IGViewBase* a = controls[i];
                IGViewBase* b = controls[j];
                if (!overlaps(a->rect, b->rect))
                    continue;
                if ((holdsOthers(a) && contains(a->rect, b->rect)) || (holdsOthers(b) && contains(b->rect, a->rect)))
                    continue;
                // The save page and the settings page share one description; each
                // shows one of its two closing buttons, laid on the same place.
                auto* ca = dynamic_cast<IGCaptionView*>(a);
                auto* cb = dynamic_cast<IGCaptionView*>(b);
                if (name == "eigknighttemplate.dlg" && ca && cb && a->rect == b->rect && ca->caption == cb->caption)
                    continue;
                ADD_FAILURE() << where(a) << " overlaps " << where(b);
            }
        for (IGViewBase* view : controls) {
            if (auto* text = dynamic_cast<IGStaticText*>(view)) {
                const Point<int> size = textSize(text->caption, text->font);
                EXPECT_LE(size.x, view->rect.width) << where(view) << " is cut at the right";
                EXPECT_LE(size.y, view->rect.height) << where(view) << " is cut at the bottom";
            } else if (auto* button = dynamic_cast<IGCoolButton*>(view)) {
                const Point<int> size = textSize(button->caption, button->font);
                const int box = view->rect.height;
                // A check box draws its caption right of a square box as tall as the button.
                const int needed = button->toggle ? box + 2 + size.x : size.x;
                EXPECT_LE(needed, view->rect.width) << where(view) << " is cut at the right";
                EXPECT_LE(size.y, view->rect.height) << where(view) << " is cut at the bottom";
                SurfaceDesc mark;
                if (button->toggle && button->onOverlayPicture && button->onOverlayPicture->getInfo(mark)) {
                    EXPECT_LE(int(mark.width), box + 2) << where(view) << ": its mark covers the caption";
                    EXPECT_LE(int(mark.height), box) << where(view) << ": its mark is taller than the box";
                }
            }
        }
        delete dialog;
    }
    EXPECT_GT(measured, 50) << "the descriptions' fonts were not loaded";
    flushFonts();
}

} // namespace
