// One frame of a full-screen view tree drawn through the drawing context on a
// recording accelerated driver, and mouse moves dispatched over it.
#include "functional/paint/InGamePainterEnvironment.h"
#include "game/ui/BitMapFont.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGCaptionView.h"
#include "game/ui/IGCoolButton.h"
#include "game/ui/IGListBox.h"
#include "game/ui/IGListItemStore.h"
#include "game/ui/IGStaticText.h"
#include "game/ui/IGViewEnvironment.h"

#include "tests/fixtures/RecordingDriver.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Every printable ASCII character as a 6 x 12 glyph on one page.
std::unique_ptr<BitMapFont> makeFont()
{
    // Glyphs sit 40 to a row in 6 x 12 cells: 'A' (65) is index 33, so it lands at (198, 0), and
    // '~' (126) is index 94, so it lands at (14 * 6, 2 * 12) = (84, 24). The 95 characters fill
    // three rows.
    auto font = std::make_unique<BitMapFont>();
    std::vector<MapEntry> entries;
    for (uint16_t c = 32; c < 127; ++c)
        entries.push_back({c, 0, {int32_t((c - 32) % 40) * 6, int32_t((c - 32) / 40) * 12, 6, 12}});
    font->setCharacters(entries.data(), uint32_t(entries.size()));
    font->setPageCount(1);
    font->pages[0].allocate();
    return font;
}

// The screen's dialog: it takes its controls' notifications, as dialogs do.
class Panel : public IGCaptionView {
public:
    using IGCaptionView::IGCaptionView;
    // The body is empty, so control notifications end here and the benchmarks time only drawing
    // and move dispatch.
    void onNotify(IGViewBase*, int32_t) override {}
};

struct Scene {
    // The font is declared first, so it is built before the environment members that are set up in
    // this body.
    Scene() : font(makeFont()), store(13)
    {
        // The global default font and the painter are set before any view is created or painted.
        defaultFont = font.get();
        painter.setDisplaySize(1024, 768);
        painter.init(&driver);
        root.setPaintDevice(&painter);
        auto* panel = new Panel(0, &root, {0, 0, 1024, 768}, "");
        // The list is 300 wide at x 700, right of the button grid, which ends at x 650.
        list = new IGListBox(1, panel, {700, 20, 300, 700}, 0, true);
        for (int i = 0; i < 10000; ++i)
            store.addItem("list item number " + std::to_string(i), -1, 0, 0xFFFF, nullptr, -1, nullptr, nullptr);
        list->setItemStore(&store);
        // 1 << 30 is far past the 10,000 items, so the list asks to scroll beyond its last item.
        list->scrollTo(1 << 30);
        for (int i = 0; i < 100; ++i)
            new IGCoolButton(100 + i, panel, {10 + (i % 5) * 130, 10 + (i / 5) * 30, 120, 24}, "Button " + std::to_string(i));
        for (int i = 0; i < 50; ++i)
            new IGStaticText(300 + i, panel, {10 + (i % 5) * 130, 620 + (i / 5) * 14, 120, 14}, "Static text " + std::to_string(i));
        // The first move and frame happen during set-up, so they fall outside the timed loops.
        root.postMove({0, 0});
        root.postRepaint();
    }
    ~Scene()
    {
        // The global default font is cleared before the font member is destroyed after this body,
        // so the global never points at a freed font.
        delete list;
        root.setPaintDevice(nullptr);
        defaultFont = nullptr;
    }
    std::unique_ptr<BitMapFont> font;
    RecordingDriver driver;
    InGamePainterEnvironment painter;
    IGViewEnvironment root{{0, 0, 1024, 768}};
    IGListItemStore store;
    IGListBox* list = nullptr;
};

void BM_RepaintFullTree(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        // The recorder's lists are emptied on each iteration so they don't grow across iterations;
        // the clearing counts in the timed time.
        scene.driver.calls.clear();
        scene.driver.primitives.clear();
        scene.root.postRepaint();
    }
}
BENCHMARK(BM_RepaintFullTree)->Unit(benchmark::kMicrosecond);

// The time of one iteration is that of 1,000 moves.
void BM_ThousandMoves(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            scene.root.postMove({(i * 37) % 1024, (i * 53) % 768});
    }
}
BENCHMARK(BM_ThousandMoves)->Unit(benchmark::kMicrosecond);

} // namespace
