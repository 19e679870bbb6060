// Keys on a full, word-wrapped, multi-line field of 1,000 characters: each
// runs the visible layout at every cursor step.
#include "tests/fixtures/FixedFont.h"
#include "functional/framework/Game.h"
#include "game/ui/IGEdit.h"
#include "game/ui/IGViewEnvironment.h"
#include "platform/Window.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {


// The 27-character phrase repeats 38 times (1,026 characters) and is cut to 1,000, leaving the
// last word broken.
std::string wordText()
{
    std::string s;
    while (s.size() < 1000)
        s += "lorem ipsum dolor sit amet ";
    s.resize(1000);
    return s;
}

struct Field {
    // Installs its own Game as theGame for the field's lifetime; the destructor sets it back to
    // null.
    Field() : game(nullptr)
    {
        theGame = &game;
        font = makeFixedFont();
        edit = new IGEdit(1, &root, {0, 0, 400, 300}, "");
        edit->setFont(font, false);
        edit->setWrapMode(3);
        // The limit equals the text's length, so after reset the field is full.
        edit->setMaxLength(1000, 0);
        reset();
    }
    ~Field()
    {
        delete edit;
        delete font;
        // The same release event that control(false) sends, so a benchmark that leaves Control
        // down does not leave it held in the Game.
        game.processEvent(GameEvent{0, 2, platform::keys::LeftControl});
        theGame = nullptr;
    }
    // Restores the full text and moves the cursor back; the benchmarks call it between timed key
    // presses.
    void reset()
    {
        edit->setText(text.c_str(), true);
        edit->moveCursor(1, 0, true, true);
    }
    void control(bool down) { game.processEvent(GameEvent{0, down ? 1 : 2, platform::keys::LeftControl}); }

    Game game;
    IGViewEnvironment root{{0, 0, 1024, 768}};
    std::string text = wordText();
    BitMapFont* font;
    IGEdit* edit;
};

void BM_EditEndOfText(benchmark::State& state)
{
    Field f;
    f.control(true);
    // Only End is timed; moving the cursor back is done with the timer paused.
    for (auto _ : state) {
        f.edit->onPress({0, 0}, platform::keys::End);
        state.PauseTiming();
        f.edit->moveCursor(1, 0, true, true);
        state.ResumeTiming();
    }
    f.control(false);
}
BENCHMARK(BM_EditEndOfText)->Unit(benchmark::kMicrosecond);

void BM_EditSelectAllDelete(benchmark::State& state)
{
    Field f;
    for (auto _ : state) {
        // Control is held only around 'A', so Delete arrives as a plain key on the selection.
        f.control(true);
        f.edit->onPress({0, 0}, 'A');
        f.control(false);
        f.edit->onPress({0, 0}, platform::keys::Delete);
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditSelectAllDelete)->Unit(benchmark::kMicrosecond);

void BM_EditTypeAtStartOfFullField(benchmark::State& state)
{
    Field f;
    for (auto _ : state) {
        // Nothing is reset between passes, so every pass presses the key on the field as the last
        // pass left it.
        f.edit->onCooked('x');
        benchmark::DoNotOptimize(f.edit->cursor);
    }
}
BENCHMARK(BM_EditTypeAtStartOfFullField)->Unit(benchmark::kMicrosecond);

} // namespace
