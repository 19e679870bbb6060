// Damaged descriptions: random edits of descriptions that use every key
// load without a fault, and never make more controls than type lines.
#include "DialogRig.h"

#include "game/dialogs/DialogLoader.h"
#include "game/ui/IGImage.h"

#include <algorithm>
#include <random>

namespace {

using DialogFuzz = DialogRig;

// Ten records, one per type, together use the keys the creators read; the ids a and b are bound in
// the test.
const char* const seed =
    "Control-Type: StaticText\nControl-ID: a\nControl-Rect: 1 2 300 20\nCaption: 47060\nText-Color: 0xff00\n"
    "HAlligment: center\nFont-List: <font arial9> <shadow arial9>\nShadow-Pos: 2 2\n\n"
    "Control-Type: Button\nControl-ID: b\nPicture-List: <pic_standard 0 0 ui.tga><ovl_checked ui.tga>\n"
    "Tool-Tip: 5400\nShow-Frame: no\n\n"
    "Control-Type: EditControl\nSetLen: 20 4\nFilter: numeric\nWrapMode: WORD\nCaption: 5400\n\n"
    "Control-Type: VListBox\nDrop-Down: yes\nIcon-Size: 16 16\nText-Distance: 3\nNo-Border: no\n\n"
    "Control-Type: Counter\nValue: 12\nCount-Figures: 3\nRange: 0 50\nFigures-Pos: 1 1\n\n"
    "Control-Type: ButtonList\nDesign-Spot-Id: 2\nLabel-Pos: 0 28\nProgressbar-Size: 5 15\n\n"
    "Control-Type: NodeProgressBar\nNodeCount: 20\nPicture-List: <image 0 0 ui.tga>\n\n"
    "Control-Type: HSlider\nArrows: yes\nPicture-List: <thumb 3 4 ui.tga>\n\n"
    "Control-Type: StatisticForm\nControl-Rect: 0 0 40 40\n\n"
    "Control-Type: BackgroundComponent\nPicture-List: <image ui.tga>\n";

TEST_F(DialogFuzz, random_edits_load_without_faults_and_within_the_type_line_count)
{
    // The edit bytes mix line ends, blanks, the format's colon and angle brackets, digits, a NUL
    // and 0xFF.
    const char bytes[] = {'\r', '\n', ' ', '\t', ':', '<', '>', '-', '9', '0', 'x', '\0', '\xff', 'a'};
    // The fixed seed 27 makes every run apply the same edits.
    std::mt19937 random(27);
    registerDialogSymbol("a", 1);
    registerDialogSymbol("b", 2);
    Rect rect{0, 0, 640, 480};
    for (int round = 0; round < 200; ++round) {
        std::string text = seed;
        // One to eight edits per round, each an insert, a cut of 1 to 30 bytes, an overwrite, or a
        // run of up to 1500 copies of one byte that stretches a line.
        for (int edits = 1 + int(random() % 8); edits > 0; --edits) {
            size_t at = random() % text.size();
            char c = bytes[random() % sizeof bytes];
            switch (random() % 4) {
            case 0: text.insert(at, 1, c); break;
            case 1: text.erase(at, 1 + random() % 30); break;
            case 2: text[at] = c; break;
            default: text.insert(at, std::string(1 + random() % 1500, c)); break;
            }
        }
        writeDescription("fuzz.dlg", text);
        IGAlphaImage* dialog = loadDialog("fuzz.dlg", &root, &rect);
        // A control needs a type line of its own; the line source drops 0xFF
        // bytes without ending the line, so they may join one.
        std::string seen = text;
        seen.erase(std::remove(seen.begin(), seen.end(), '\xff'), seen.end());
        size_t typeLines = 0;
        // Searching again from p + 1 counts every occurrence, including those inside values, which
        // can only raise the bound.
        for (size_t p = seen.find("Control-Type"); p != std::string::npos; p = seen.find("Control-Type", p + 1))
            ++typeLines;
        // Controls never exceed the counted type lines, however the edits fall.
        EXPECT_LE(size_t(childCount(dialog)), typeLines) << text;
        delete dialog;
    }
}

} // namespace
