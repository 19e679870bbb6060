// A display of the test's own (Xvfb, 1024 x 768 unless asked otherwise) for runs that drive the
// editor's window with xdotool and photograph it in process.
#pragma once

#include "EditorProcess.h"
#include "RunPhases.h"
#include "ScreenReader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

inline bool haveTool(const char* tool)
{
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

inline bool haveWindowTools() { return haveTool("Xvfb") && haveTool("xdotool") && haveTool("convert"); }

// CI installs every tool a window run needs: there a missing one is a failure.
inline bool inCi()
{
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

// Ends the test when `missing` (skipped here, failed in CI) with `why`.
#define ZK3_SKIP_UNLESS_CI(missing, why)  \
    do {                                  \
        if (missing) {                    \
            if (inCi())                   \
                FAIL() << why;            \
            GTEST_SKIP() << why;          \
        }                                 \
    } while (false)

#define ZK3_NEED_WINDOW_TOOLS() ZK3_SKIP_UNLESS_CI(!haveWindowTools(), "needs Xvfb, xdotool and ImageMagick")

// Starts the server with its number written to run.path("display") and its pid
// to run.path("xvfb.pid"); answers ":N", or empty when it did not come up.
// `screen` is Xvfb's "WIDTHxHEIGHTxDEPTH".
inline std::string startOwnDisplay(const EditorRun& run, const std::string& screen = "1024x768x24")
{
    const std::string start = "Xvfb -displayfd 3 -screen 0 " + screen + " -nolisten tcp 3>'" + run.path("display") +
                              "' >/dev/null 2>&1 & echo $! >'" + run.path("xvfb.pid") + "'";
    if (std::system(start.c_str()) != 0)
        return {};
    for (int i = 0; i < 100 && EditorRun::read(run.path("display")).find('\n') == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string number = EditorRun::read(run.path("display"));
    if (number.empty())
        return {};
    return ":" + number.substr(0, number.find('\n'));
}

// The bound of a retried look: at least `tries` tries, and more until
// `seconds` times the machine's load have passed. A loaded machine draws
// late, and a bound of tries alone ran out there before the screen showed.
class Tries {
public:
    Tries(int tries, double seconds)
        : left_(tries), end_(std::chrono::steady_clock::now() +
                             std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(seconds * loadScale())))
    {
    }
    // True while another try is due.
    bool another() { return left_-- > 0 || std::chrono::steady_clock::now() < end_; }

private:
    int left_;
    std::chrono::steady_clock::time_point end_;
};

// Polls until `done` holds; false after `seconds` times the machine's load.
inline bool waitUntil(const std::function<bool()>& done, int seconds,
                      std::chrono::milliseconds poll = std::chrono::milliseconds(200))
{
    const PhaseTimer timer(Phase::ConditionWait);
    const auto bound = std::chrono::duration<double>(seconds * loadScale());
    for (const auto start = std::chrono::steady_clock::now();;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() - start > bound)
            return false;
        std::this_thread::sleep_for(poll);
    }
}

inline void forgetMotion(const std::string& display);

// Stops the server startOwnDisplay started, once this run no longer reads it.
inline void stopOwnDisplay(const EditorRun& run, const std::string& display)
{
    forgetMotion(display);
    forgetDisplay(display);
    (void)std::system(("pid=$(cat '" + run.path("xvfb.pid") + "' 2>/dev/null) && kill $pid 2>/dev/null; true").c_str());
}

// Runs a shell command with DISPLAY set; its exit status, or -1.
inline int runOnDisplay(const std::string& display, const std::string& command)
{
    const int status = std::system(("export DISPLAY=" + display + "; " + command).c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The output of a shell command, empty when it fails.
inline std::string commandOutput(const std::string& command)
{
    std::string out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        if (pclose(pipe) != 0)
            out.clear();
    }
    return out;
}

// The first "#RRGGBB" in ImageMagick's txt: listing of one pixel; empty when there is none.
inline std::string colourInListing(const std::string& listing)
{
    for (size_t at = listing.find('#'); at != std::string::npos; at = listing.find('#', at + 1))
        if (listing.size() >= at + 7 && listing.find_first_not_of("0123456789abcdefABCDEF", at + 1) >= at + 7)
            return listing.substr(at, 7);
    return {};
}

// The colour of the display's pixel at (x, y) as "#RRGGBB"; empty when it cannot be read.
inline std::string screenPixel(const std::string& display, int x, int y) { return displayPixel(display, x, y); }

// The colour of a picture's pixel at (x, y) as "#RRGGBB"; empty when it cannot be read.
inline std::string imagePixel(const std::string& png, int x, int y)
{
    return colourInListing(commandOutput("convert '" + png + "' -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                                         " -depth 8 txt:- 2>/dev/null | tail -1"));
}

// Every colour a picture has in the area ("WxH+X+Y"), each once as "#RRGGBB".
inline std::vector<std::string> imageColours(const std::string& png, const std::string& area)
{
    const std::string listing =
        commandOutput("convert '" + png + "' -crop " + area + " +repage -depth 8 -unique-colors txt:- 2>/dev/null");
    std::vector<std::string> colours;
    for (size_t line = listing.find('\n'); line != std::string::npos && line + 1 < listing.size();
         line = listing.find('\n', line + 1))
        if (std::string colour = colourInListing(listing.substr(line + 1, listing.find('\n', line + 1) - line - 1)); !colour.empty())
            colours.push_back(colour);
    return colours;
}

// "#RRGGBB" reduced to the 5-6-5 bits of the editor's 16-bit surfaces, each
// channel rounded to the nearest step; -1 when it is no colour. Whether the
// screen shows a colour exactly or as a 16-bit read-back widened it again, it
// reduces to the same value.
inline int as565(const std::string& colour)
{
    unsigned rgb = 0;
    char end = 0;
    if (colour.size() != 7 || std::sscanf(colour.c_str(), "#%6x%c", &rgb, &end) != 1)
        return -1;
    const auto reduce = [](unsigned channel, unsigned steps) { return (channel * steps + 127) / 255; };
    return int(reduce(rgb >> 16 & 0xFF, 31) << 11 | reduce(rgb >> 8 & 0xFF, 63) << 5 | reduce(rgb & 0xFF, 31));
}

// ImageMagick options that reduce a picture's colours as as565 does, each
// channel widened again to 8 bits: pictures compare at 16-bit precision.
constexpr const char* Reduce565 = " -channel R,B -fx 'round(u*31)/31' -channel G -fx 'round(u*63)/63' +channel -depth 8 ";

// A title slot of the editor's menu bar, grey where an empty screen is black.
constexpr int MenuSlotX = 20, MenuSlotY = 10;
constexpr const char* MenuSlotGrey = "#313431";

// True when both colours ("#RRGGBB") are the same at the surfaces' 16-bit precision.
inline bool sameColour(const std::string& a, const std::string& b)
{
    const int reduced = as565(a);
    return reduced >= 0 && reduced == as565(b);
}

// Everything the display shows, read in this process (a screenshot tool took
// a second of a busy machine for each look); empty when it cannot be read.
inline std::string screenPrint(const std::string& display)
{
    const PhaseTimer timer(Phase::ScreenPrint);
    return displayImage(display);
}

// A live map's small animations (a grazing animal, a flag, a blinking caret)
// change a few dozen pixels between two looks: a screen that changes no more
// than this holds still, once the input's own change has shown.
constexpr size_t RestlessPixels = 400;

// True when a look (`now`) ends a settle whose screen already changed from
// the one before the input (`before`), compared with the look before it
// (`last`). The screen's own motion (water, animals, flags) as far as
// `motion` knows it counts in neither. It holds still, or only small
// animations are left after a change bigger than they are or after the quiet
// time (`quietOver`).
inline bool holdsStill(const std::string& before, const std::string& last, const std::string& now,
                       const OwnMotion& motion, bool quietOver)
{
    const size_t fromLast = changedPixels(last, now, motion);
    return fromLast == 0 ||
           (fromLast <= RestlessPixels && (changedPixels(before, now, motion) > RestlessPixels || quietOver));
}

// What this run learnt of each display's own motion, and the display's last
// look at the end of a settle.
struct DisplayMotion {
    OwnMotion motion;
    std::string lastLook;
};
inline DisplayMotion& displayMotion(const std::string& display)
{
    static std::map<std::string, DisplayMotion> displays;
    return displays[display];
}
// A new editor, or a display that goes away, starts with nothing learnt.
inline void forgetMotion(const std::string& display)
{
    DisplayMotion& known = displayMotion(display);
    known.motion.clear();
    known.lastLook.clear();
}

// Between two looks of a settle: a quarter of a second times the load, at most a second.
inline std::chrono::duration<double> lookPause() { return std::chrono::duration<double>(std::min(1.0, 0.25 * loadScale())); }

// The screen before an input. What changed on it since the last settle ended
// (or, without one, within a pause) moved on its own: nothing was put in.
inline std::string lookBeforeInput(const std::string& display)
{
    DisplayMotion& known = displayMotion(display);
    std::string idle = known.lastLook;
    if (idle.empty()) {
        idle = screenPrint(display);
        std::this_thread::sleep_for(lookPause());
    }
    std::string now = screenPrint(display);
    known.motion.learn(idle, now);
    return now;
}

// Polls the display until its pixel at (x, y) has (or, with `is` false,
// lacks) the colour, as sameColour compares; false after `seconds` times the
// machine's load.
inline bool waitForScreenPixel(const std::string& display, int x, int y, const std::string& colour, bool is, int seconds)
{
    return waitUntil([&] { return sameColour(screenPixel(display, x, y), colour) == is; }, seconds,
                     std::chrono::milliseconds(250));
}

enum class Settled { Changed, Unchanged, Restless };

// After an input: waits until the screen differs from `before` and then holds
// still between two looks (Changed), a quarter of a second apart times the
// load (at most a second), as holdsStill judges. Unchanged when it stays as
// it was for `quietSeconds` times the load: the input showed nothing.
// Restless when it will not hold still for `restlessSeconds` (a minute)
// times the load.
inline Settled settleAfter(const std::string& display, const std::string& before, double quietSeconds,
                           double restlessSeconds = 60)
{
    PhaseTimer timer(Phase::Settle);
    using Clock = std::chrono::steady_clock;
    const double scale = loadScale();
    const auto quiet = std::chrono::duration<double>(quietSeconds * scale);
    const auto restless = std::chrono::duration<double>(restlessSeconds * scale);
    const auto pause = lookPause();
    const auto start = Clock::now();
    DisplayMotion& known = displayMotion(display);
    std::string last = before;
    bool changed = false;
    for (;;) {
        std::this_thread::sleep_for(pause);
        std::string now = screenPrint(display);
        const auto waited = Clock::now() - start;
        const auto ended = [&](Settled how) {
            known.lastLook = std::move(now);
            return how;
        };
        if (!changed) {
            changed = changedPixels(before, now, known.motion) != 0;
            if (!changed && waited > quiet) {
                timer.become(Phase::SettleUnchanged);
                return ended(Settled::Unchanged);
            }
        } else if (holdsStill(before, last, now, known.motion, waited > quiet)) {
            return ended(Settled::Changed);
        } else if (waited > restless) {
            // What would not stop moving for so long moves on its own.
            known.motion.learn(last, now);
            timer.become(Phase::SettleRestless);
            return ended(Settled::Restless);
        }
        known.motion.learnReplaced(last, now);
        last = std::move(now);
    }
}
