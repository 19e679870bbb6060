// Opening the map information dialog on a 256 x 256 map with 2,000 units on
// the packed sample data: counting the units, building the map picture and
// converting it, then one repaint of the editor's views.
#include "game/dialogs/MapInfoViewDialog.h"
#include "game/editor/EditorEnvironment.h"
#include "game/session/GameSession.h"
#include "game/state/IGPlayEnvironment.h"

#include "BenchEditor.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

struct Editor : BenchEditor {
    void build()
    {
        theConfiguration.width = 1024;
        theConfiguration.height = 768;
        GameSession& s = *editor->getSession();
        s.mapStore.setSize(256, 256);
        for (PlayerId id = 4; id <= 7; ++id)
            s.newPlayer(id, 100 * (1 + (id - 4) % 3), "Player", false, 1, uint8_t(id - 4), false);
        editor->fillPlayerData();
        auto props = [&](uint32_t type) { return s.findUnitTypeRecord(uint16_t(type)); };
        int units = 0;
        for (int y = 4; y < 252 && units < 2000; y += 5)
            for (int x = 4; x < 252 && units < 2000; x += 5, ++units)
                s.newUnit(PlayerId(4 + units % 4), props(units % 4 == 0 ? types::Hut : types::Settler), Point<int>{x, y},
                          1, 0);
    }
};

void BM_OpenMapInformation(benchmark::State& state)
{
    std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
    Editor editor;
    if (!editor.started(state))
        return;
    if (!editorEnvironment) {
        state.SkipWithError("the editor frame did not start");
        return;
    }
    editor.build();
    for (auto _ : state) {
        openMapInfoViewDialog();
        editor.editor->getRootView()->repaint();
        state.PauseTiming();
        delete MapInfoViewDialog::instance;
        state.ResumeTiming();
    }
    (void)quiet;
}
BENCHMARK(BM_OpenMapInformation)->Unit(benchmark::kMillisecond);

} // namespace
