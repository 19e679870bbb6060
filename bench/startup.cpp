// The editor program of this build as a user meets it: started on a copy of
// the packed sample mission "sample.ca" in a window on a display of its own
// (Xvfb, 1024 x 768), watched through the display itself.
//   execToFirstFrame   from the exec to the first screen that shows the
//                      mission: the menu bar drawn and the map in every corner
//                      of the map view (the loading screen is black there);
//                      counter peak_rss_mib: the editor's peak resident
//                      memory once it has shown the mission for a second
//   reloadFromMenu     the same mission loaded again from the menu (File,
//                      "Mission options", the chooser's first row, "ok",
//                      then the page's load button): from the click on that
//                      button to the first screen that shows the mission
//                      again without the dialog, after the load is logged
//   saveUnderName      the mission saved under a new name (File, "Save
//                      options", a new name typed into the chooser, "ok",
//                      then the page's save button): from the click on that
//                      button to the first screen without the page, after
//                      the save is logged; counter in_process_ms: the same
//                      save of the loaded sample in a process of this
//                      program without a window (saveZK3Map)
//   generate128        the map menu's random map dialog at 128 x 128 with
//                      its first settings: from the click on "Generate" to
//                      the first screen after the resources are scattered
//                      with the status bar's progress nodes gone and the map
//                      view changed; counter in_process_ms: the same
//                      button's handler in a process without a window
//   idle               the editor left untouched, each view in turn in the
//                      same iteration: the sample mission (the anchor), the
//                      sample zoomed out once with the "-" button, a
//                      generated 64 x 64 mission opened on water, and one
//                      opened on land with water just beyond the view;
//                      counters VIEW_cpu_percent, its processor time over
//                      5 s as a share of one core, once it has shown the
//                      mission for 2 s, and VIEW_presents_per_s, the frames
//                      it presented to its window in that time (counted by
//                      a library preloaded into it)
// Anchor in the same run: bareExecToFirstFrame, this program started again
// as the bare OpenGL loop's window (BareOpenGl.h) to its first frame on the
// same display, with its own peak_rss_mib. Wall time; run with
// --benchmark_repetitions=5 for medians. Skipped without Xvfb and xdotool.
#include "BareOpenGl.h"
#include "BenchEditor.h"

#include "functional/random/CRandom.h"
#include "game/dialogs/EIGMap.h"
#include "game/session/GameSession.h"
#include "game/state/EIGMapView.h"
#include "game/state/MapFiles.h"
#include "game/ui/IGListBox.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr const char* BareWindowArgument = "--bare-window";

bool haveTool(const char* tool) { return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0; }

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// An Xvfb of the benchmark's own, and a connection to it for looking at its screen.
class OwnServer {
public:
    OwnServer()
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            dup2(ready[1], 3);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        close(ready[1]);
        // Xvfb writes its number once it accepts clients; nothing when it fails.
        std::string number;
        char c;
        while (read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (!number.empty()) {
            name = ":" + number;
            x = XOpenDisplay(name.c_str());
        }
    }
    ~OwnServer()
    {
        if (x)
            XCloseDisplay(x);
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    bool up() const { return x != nullptr; }
    // The screen's pixel as 0xRRGGBB.
    uint32_t pixel(int px, int py) const
    {
        XImage* image = XGetImage(x, DefaultRootWindow(x), px, py, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        const uint32_t value = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return value;
    }
    // xdotool's arguments on this display; true when it ran.
    bool xdotool(const std::string& arguments) const
    {
        return std::system(("DISPLAY=" + name + " xdotool " + arguments).c_str()) == 0;
    }

    std::string name;

private:
    pid_t pid = -1;
    Display* x = nullptr;
};

// A colour within a few steps of another in each channel: the bars are
// drawn from 16-bit surfaces.
bool near(uint32_t colour, uint32_t expected)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int(colour >> shift & 0xFF) - int(expected >> shift & 0xFF)) > 8)
            return false;
    return true;
}

// The menu bar's grey title slot and the map in the map view's four corners.
bool missionShown(const OwnServer& server)
{
    if (!near(server.pixel(20, 10), 0x333333))
        return false;
    for (auto [px, py] : {std::pair{80, 150}, {950, 150}, {80, 650}, {950, 650}})
        if (server.pixel(px, py) == 0)
            return false;
    return true;
}

// Anything but black on a grid over the screen.
bool anythingShown(const OwnServer& server)
{
    for (int py = 37; py < 768; py += 97)
        for (int px = 41; px < 1024; px += 101)
            if (server.pixel(px, py) != 0)
                return true;
    return false;
}

// Polls the condition until it holds; the time it first held, or nothing after `bound`.
bool waitFor(const std::function<bool()>& condition, Clock::duration bound, Clock::time_point& at)
{
    for (const auto start = Clock::now(); Clock::now() - start < bound;) {
        if (condition()) {
            at = Clock::now();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// The peak resident memory of a running process in MiB; 0 when it cannot be read.
double peakResidentMiB(pid_t pid)
{
    const std::string status = readFile("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("VmHWM:");
    return at == std::string::npos ? 0 : std::atof(status.c_str() + at + 6) / 1024.0;
}

// A program started in `folder` with `environment` added, its output into files there.
class Child {
public:
    Child(const fs::path& folder, const std::vector<std::string>& command, const std::vector<std::string>& environment)
    {
        pid = fork();
        if (pid == 0) {
            if (chdir(folder.c_str()) != 0)
                _exit(127);
            const int out = open("stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            // Watched on the display: a headless start from the caller's environment would never show.
            unsetenv("ZK3_HEADLESS");
            for (const std::string& assignment : environment)
                putenv(const_cast<char*>(assignment.c_str()));
            std::vector<char*> argv;
            for (const std::string& part : command)
                argv.push_back(const_cast<char*>(part.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    // Asks the program to end, then makes sure it has.
    ~Child()
    {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid = -1;
};

// The editor's folders, registry and a copy of the sample mission, made anew
// for every start: a start finds no lock nor state of the one before.
class EditorFolder {
public:
    EditorFolder()
    {
        std::random_device random;
        root = fs::temp_directory_path() / ("zk3-bench-startup-" + std::to_string(random()));
        for (const char* folder : {"missions", "maps", "install", "run", "state", "work"})
            fs::create_directories(root / folder);
        const std::string data = std::string(ZK3_BINARY_DIR) + "/data/";
        std::error_code failed;
        fs::copy_file(data + "sample.ca", root / "missions/sample.ca", failed);
        valid = !failed && fs::exists(data + "zk3.ca");
        std::ofstream(root / "registry.ini") << "[Software\\Trovik\\ZK3Editor]\n"
                                             << "path.missions=text:" << (root / "missions").string() << "\n"
                                             << "path.maps=text:" << (root / "maps").string() << "\n"
                                             << "path.install=text:" << (root / "install").string() << "\n"
                                             << "video.refresh=dword:ffffffff\n\n"
                                             << "[Software\\Trovik\\ZK3Editor\\Paths]\n"
                                             << "data=text:" << data << "zk3.ca\n";
    }
    ~EditorFolder()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    EditorFolder(const EditorFolder&) = delete;
    EditorFolder& operator=(const EditorFolder&) = delete;

    std::unique_ptr<Child> start(const OwnServer& server, const char* mission = "sample.ca") const
    {
        return std::make_unique<Child>(
            root / "work",
            std::vector<std::string>{std::string(ZK3_BINARY_DIR) + "/game/editor", (root / "missions" / mission).string()},
            withEnvironment({"DISPLAY=" + server.name, "ZK3_REGISTRY=" + (root / "registry.ini").string(),
                             "XDG_RUNTIME_DIR=" + (root / "run").string(), "XDG_STATE_HOME=" + (root / "state").string()}));
    }
    std::string log() const { return readFile(root / "work/stdout") + readFile(root / "work/stderr"); }

    fs::path root;
    bool valid = false;
    // Added to the editor's environment at its start.
    std::vector<std::string> environment;

private:
    std::vector<std::string> withEnvironment(std::vector<std::string> base) const
    {
        base.insert(base.end(), environment.begin(), environment.end());
        return base;
    }
};

bool ready(benchmark::State& state, const OwnServer& server)
{
    if (!haveTool("Xvfb") || !haveTool("xdotool")) {
        state.SkipWithError("needs Xvfb and xdotool");
        return false;
    }
    if (!server.up()) {
        state.SkipWithError("Xvfb did not start");
        return false;
    }
    return true;
}

constexpr auto Bound = std::chrono::seconds(120);

// The editor on the sample mission, started and showing it, and in `took`
// the time from its start until it did; null once the benchmark has been
// told why not.
std::unique_ptr<Child> startShown(benchmark::State& state, const OwnServer& server, const EditorFolder& folder,
                                  Clock::duration* took = nullptr, const char* mission = "sample.ca")
{
    if (!folder.valid) {
        state.SkipWithError("no packed sample data");
        return nullptr;
    }
    const auto start = Clock::now();
    std::unique_ptr<Child> editor = folder.start(server, mission);
    Clock::time_point shown;
    if (!waitFor([&] { return missionShown(server); }, Bound, shown)) {
        state.SkipWithError(("the editor did not show the mission: " + folder.log().substr(0, 500)).c_str());
        return nullptr;
    }
    if (took)
        *took = shown - start;
    return editor;
}

// The title bars of the file chooser and of the page it opens, centred on the screen.
bool chooserTitleShown(const OwnServer& server) { return near(server.pixel(500, 300), 0x555555); }
bool pageTitleShown(const OwnServer& server) { return near(server.pixel(500, 212), 0x555555); }

// An editor started once on the sample mission, for the benchmarks that
// work in it, on a display of its own. Each call that returns false has told
// the benchmark why, with the start of the editor's log where it helps.
struct ShownEditor {
    OwnServer server;
    EditorFolder folder;
    std::unique_ptr<Child> editor;

    // True once it shows the mission.
    bool start(benchmark::State& state)
    {
        if (!ready(state, server))
            return false;
        editor = startShown(state, server, folder);
        return editor != nullptr;
    }
    // Polls the condition until it holds, and sets `at` to when it first did.
    bool await(benchmark::State& state, const std::function<bool()>& condition, const std::string& failure,
               Clock::time_point* at = nullptr) const
    {
        Clock::time_point held;
        if (!waitFor(condition, Bound, held)) {
            state.SkipWithError((failure + folder.log().substr(0, 500)).c_str());
            return false;
        }
        if (at)
            *at = held;
        return true;
    }
    // Clicks where the mouse stands and sets the iteration's time to when the condition first holds.
    bool timeClick(benchmark::State& state, const std::function<bool()>& condition, const std::string& failure) const
    {
        const auto start = Clock::now();
        server.xdotool("click 1");
        Clock::time_point held;
        if (!await(state, condition, failure, &held))
            return false;
        state.SetIterationTime(std::chrono::duration<double>(held - start).count());
        return true;
    }
    // Clicks the open page's "OK" and times it until the log has one more
    // `done` line than `before`, the page is gone and the mission shows.
    bool timePageOk(benchmark::State& state, const char* done, size_t before, const std::string& failure) const
    {
        server.xdotool("sleep 0.5 mousemove 575 532");
        const auto back = [&] {
            return countOf(folder.log(), done) > before && !pageTitleShown(server) && missionShown(server);
        };
        return timeClick(state, back, failure);
    }
};

// Until the last program's window is gone from the screen.
void waitForBlack(const OwnServer& server)
{
    Clock::time_point ignored;
    waitFor([&] { return !anythingShown(server); }, std::chrono::seconds(10), ignored);
}


void execToFirstFrame(benchmark::State& state)
{
    OwnServer server;
    if (!ready(state, server))
        return;
    double peak = 0;
    for (auto _ : state) {
        EditorFolder folder;
        Clock::duration took{};
        std::unique_ptr<Child> editor = startShown(state, server, folder, &took);
        if (!editor)
            return;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        std::this_thread::sleep_for(std::chrono::seconds(1));
        peak += peakResidentMiB(editor->pid);
        editor.reset();
        waitForBlack(server);
    }
    state.counters["peak_rss_mib"] = peak / double(state.iterations());
}

void reloadFromMenu(benchmark::State& state)
{
    ShownEditor shown;
    if (!shown.start(state))
        return;
    const OwnServer& server = shown.server;
    const EditorFolder& folder = shown.folder;
    const std::string chosen = "archive path: " + (folder.root / "missions/sample.ca").string();
    for (auto _ : state) {
        const size_t loads = countOf(folder.log(), "LOADING MAP SUCCEEDED");
        const size_t choices = countOf(folder.log(), chosen);
        // File, "Mission options": the chooser; its first row, "ok": the options page.
        server.xdotool("mousemove 59 17 click 1 sleep 0.5 mousemove 109 94 click 1");
        if (!shown.await(state, [&] { return chooserTitleShown(server); }, "no chooser: "))
            return;
        server.xdotool("sleep 0.5 mousemove 430 371 click 1 sleep 0.5 mousemove 426 481 click 1");
        if (!shown.await(state, [&] { return countOf(folder.log(), chosen) > choices && pageTitleShown(server); },
                         "the chooser did not take the sample: "))
            return;
        if (!shown.timePageOk(state, "LOADING MAP SUCCEEDED", loads, "the mission was not shown again: "))
            return;
    }
    state.counters["peak_rss_mib"] = peakResidentMiB(shown.editor->pid);
}

// The median wall time in ms of `work` run `times` times in a child process
// after `prepare` there, so that no editor state stays in this one; 0 when
// the child did not report, or `prepare` or any `work` said it did not do its job.
double inProcessMs(const std::function<bool()>& prepare, const std::function<bool()>& work, int times)
{
    auto* shared = static_cast<double*>(
        mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (shared == MAP_FAILED)
        return 0;
    *shared = 0;
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (!prepare())
            _exit(1);
        std::vector<double> ms;
        for (int i = 0; i < times; ++i) {
            const auto start = Clock::now();
            if (!work())
                _exit(1);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        std::sort(ms.begin(), ms.end());
        *shared = ms[ms.size() / 2];
        _exit(0);
    }
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    const double result = *shared;
    munmap(shared, sizeof(double));
    return result;
}

// The editor of a child process with the sample mission loaded, as its start loads it.
bool loadSample(BenchEditor& editor, const fs::path& mission)
{
    if (!editor.editor)
        return false;
    MapHeader header;
    header.version = MapHeader::CurrentVersion;
    return loadZK3Map(mission.c_str(), "sav0", header, "");
}

// The loaded document saved into a new archive at `target`, as the editor saves.
bool saveAsNew(const fs::path& target, const char* name, RecordHandle player)
{
    ArchiveSystem* system = nullptr;
    Archive* archive = nullptr;
    if (getArchiveSystem(&system) && system->createArchive(target.c_str(), &archive))
        archive->release();
    if (system)
        system->release();
    return saveZK3Map(target.string(), name, "sav0", player);
}

void saveUnderName(benchmark::State& state)
{
    ShownEditor shown;
    if (!shown.start(state))
        return;
    const OwnServer& server = shown.server;
    const EditorFolder& folder = shown.folder;
    int saves = 0;
    for (auto _ : state) {
        const std::string name = "saved" + std::to_string(++saves);
        const std::string chosen = "archive path: " + (folder.root / "missions" / (name + ".ca")).string();
        const size_t saved = countOf(folder.log(), "SAVING MAP SUCCEEDED");
        // File, "Save options": the sample passes the save check, so the chooser opens.
        server.xdotool("mousemove 59 17 click 1 sleep 0.5 mousemove 109 134 click 1");
        if (!shown.await(state, [&] { return chooserTitleShown(server); }, "no chooser: "))
            return;
        // "type" takes every argument after it as text.
        server.xdotool("sleep 0.5 mousemove 450 352 click 1 sleep 0.3 key ctrl+a Delete");
        server.xdotool("type --delay 30 " + name);
        server.xdotool("sleep 0.3 mousemove 426 481 click 1");
        if (!shown.await(state, [&] { return countOf(folder.log(), chosen) > 0 && pageTitleShown(server); },
                         "the chooser did not take the name: "))
            return;
        if (!shown.timePageOk(state, "SAVING MAP SUCCEEDED", saved, "the save did not end on the mission: "))
            return;
    }
    shown.editor.reset();
    const fs::path mission = folder.root / "missions/sample.ca";
    const fs::path target = folder.root / "missions/in-process.ca";
    std::unique_ptr<BenchEditor> inProcess;
    RecordHandle player = 0;
    const double inProcessSave = inProcessMs(
        [&] {
            inProcess = std::make_unique<BenchEditor>();
            if (!loadSample(*inProcess, mission))
                return false;
            GameSession* session = inProcess->editor->getSession();
            player = session->getPlayer(session->myPlayerId);
            return true;
        },
        [&] {
            std::error_code ignored;
            fs::remove(target, ignored);
            return saveAsNew(target, "New map", player);
        },
        5);
    if (inProcessSave <= 0)
        state.SkipWithError("the save without a window did not succeed");
    else
        state.counters["in_process_ms"] = inProcessSave;
}

// A few pixels of the map view beside the generator dialog: few, as each
// is a round trip to the server.
std::vector<uint32_t> mapViewGrid(const OwnServer& server)
{
    std::vector<uint32_t> pixels;
    for (int py = 450; py < 720; py += 97)
        for (int px = 430; px < 1020; px += 151)
            pixels.push_back(server.pixel(px, py));
    return pixels;
}

void generate128(benchmark::State& state)
{
    ShownEditor shown;
    if (!shown.start(state))
        return;
    const OwnServer& server = shown.server;
    const EditorFolder& folder = shown.folder;
    // The first node of the status bar's progress bar, and the generator's
    // title bar at 100, 100.
    const auto node = [&] { return server.pixel(15, 752); };
    const uint32_t noNode = node();
    const uint32_t desk = server.pixel(150, 108);
    server.xdotool("mousemove 279 17 click 1 sleep 0.5 mousemove 329 74 click 1");
    if (!shown.await(state, [&] { return server.pixel(150, 108) != desk; }, "no generator: "))
        return;
    // The size list's 128 x 128 row, then onto "Generate".
    server.xdotool("sleep 0.5 mousemove 148 205 click 1 sleep 0.5 mousemove 324 185 sleep 0.5");
    for (auto _ : state) {
        const size_t scattered = countOf(folder.log(), "Gesetzte Resourcen");
        const std::vector<uint32_t> before = mapViewGrid(server);
        if (!shown.timeClick(
                state,
                [&] {
                    return countOf(folder.log(), "Gesetzte Resourcen") > scattered && node() == noNode &&
                           mapViewGrid(server) != before;
                },
                "no new map shown: "))
            return;
    }
    shown.editor.reset();
    std::unique_ptr<BenchEditor> inProcess;
    EIGMap* dialog = nullptr;
    IGViewBase* button = nullptr;
    const double inProcessGenerate = inProcessMs(
        [&] {
            inProcess = std::make_unique<BenchEditor>();
            if (!loadSample(*inProcess, folder.root / "missions/sample.ca") || !(dialog = openMapGenerator()))
                return false;
            auto* sizes = dynamic_cast<IGListBox*>(dialog->dialogRoot->childFromID(EIGMap::MapSizeId));
            button = dialog->dialogRoot->childFromID(EIGMap::GenerateId);
            if (!sizes || !button)
                return false;
            sizes->setSelection(3);
            return true;
        },
        [&] { return inProcess->generated([&] { dialog->onNotify(button, 2); }); }, 5);
    if (inProcessGenerate <= 0)
        state.SkipWithError("Generate without a window made no map");
    else
        state.counters["in_process_ms"] = inProcessGenerate;
}

// A generated 64 x 64 map, made from the sample in a process without a
// window, saved twice as a mission: at `water` its first player starts (and
// so the editor opens it) on the water cell nearest the map's middle; at
// `dry` on the land cell nearest the middle 10 to 12 cells from any water and
// from the map's edge, where at the start zoom no water shows, yet some lies
// within the cells the painter walks just beyond the view. False when either
// was not written.
bool makeGeneratedMissions(const fs::path& sample, const fs::path& water, const fs::path& dry)
{
    std::unique_ptr<BenchEditor> inProcess;
    inProcessMs(
        [&] {
            inProcess = std::make_unique<BenchEditor>();
            EIGMap* dialog = nullptr;
            if (!loadSample(*inProcess, sample) || !(dialog = openMapGenerator()))
                return false;
            auto* sizes = dynamic_cast<IGListBox*>(dialog->dialogRoot->childFromID(EIGMap::MapSizeId));
            IGViewBase* button = dialog->dialogRoot->childFromID(EIGMap::GenerateId);
            if (!sizes || !button)
                return false;
            sizes->setSelection(1);
            crtSrand(71);
            if (!inProcess->generated([&] { dialog->onNotify(button, 2); }))
                return false;
            EditInGameState* editor = inProcess->editor;
            GameSession* session = editor->getSession();
            const int32_t size = int32_t(session->mapStore.getWidth());
            std::vector<Point<int>> wet;
            for (int32_t y = 0; y < size; ++y)
                for (int32_t x = 0; x < size; ++x)
                    if (editor->getMapView()->isWater(Point<int>{x, y}))
                        wet.push_back(Point<int>{x, y});
            if (wet.empty() || editor->playerCount < 1)
                return false;
            // Cells apart along either axis of the map; beyond its edge the
            // view would show black, and the painter takes that for water.
            std::vector<int32_t> apart(size_t(size) * size_t(size));
            for (int32_t y = 0; y < size; ++y)
                for (int32_t x = 0; x < size; ++x) {
                    int32_t nearest = std::min(std::min(x + 1, size - x), std::min(y + 1, size - y));
                    for (const Point<int>& w : wet)
                        nearest = std::min(nearest, std::max(std::abs(w.x - x), std::abs(w.y - y)));
                    apart[size_t(y) * size_t(size) + size_t(x)] = nearest;
                }
            auto saveStartingAt = [&](const fs::path& target, const char* name, int32_t fewest, int32_t most) {
                int32_t best = -1, bestX = 0, bestY = 0;
                for (int32_t y = 0; y < size; ++y)
                    for (int32_t x = 0; x < size; ++x) {
                        const int32_t cells = apart[size_t(y) * size_t(size) + size_t(x)];
                        const int32_t score = cells >= fewest && cells <= most
                                                  ? 2 * size - std::abs(x - size / 2) - std::abs(y - size / 2)
                                                  : -1;
                        if (score > best)
                            best = score, bestX = x, bestY = y;
                    }
                if (best < 0)
                    return false;
                editor->players[1].startPos = {float(16384 + 64 * bestY - 64 * bestX),
                                               float(32 * bestX + 32 * bestY)};
                return saveAsNew(target, name, session->getPlayer(session->myPlayerId));
            };
            return saveStartingAt(water, "Water", 0, 0) && saveStartingAt(dry, "Dry", 10, 12);
        },
        [] { return true; }, 1);
    return fs::exists(water) && fs::exists(dry);
}

// The processor time a running process has used, in seconds; 0 when it cannot be read.
double processorSeconds(pid_t pid)
{
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The fields after the program's name, which may hold blanks; the third is the state.
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    double ticks = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number)
        if (number >= 14)  // user and system time
            ticks += std::atof(field.c_str());
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// An untouched editor: its processor time as a share of one core in per
// cent, and the frames it presents to its window a second, over 5 s once it
// has shown the mission for 2 s.
struct Idle {
    double cpuPercent = 0;
    double presentsPerSecond = 0;
};

// The figures for `mission`, with `prepare` done on the shown editor first
// (false once it has told the benchmark why not); false once the benchmark
// has been told why not.
bool measureIdle(benchmark::State& state, const OwnServer& server, const fs::path& mission, Idle& idle,
                 const std::function<bool(const EditorFolder&)>& prepare = nullptr)
{
    EditorFolder folder;
    std::error_code failed;
    fs::copy_file(mission, folder.root / "missions" / mission.filename(), fs::copy_options::overwrite_existing, failed);
    // The counter the preloaded library adds each present to.
    const fs::path counter = folder.root / "presents";
    std::ofstream(counter, std::ios::binary).write("\0\0\0\0\0\0\0\0", 8);
    folder.environment = {std::string("LD_PRELOAD=") + ZK3_PRESENT_COUNT_LIBRARY, "ZK3_PRESENT_COUNT=" + counter.string()};
    auto presents = [&] {
        uint64_t count = 0;
        std::ifstream(counter, std::ios::binary).read(reinterpret_cast<char*>(&count), sizeof count);
        return count;
    };
    std::unique_ptr<Child> editor = startShown(state, server, folder, nullptr, mission.filename().c_str());
    if (!editor || (prepare && !prepare(folder)))
        return false;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double before = processorSeconds(editor->pid);
    const uint64_t presentsBefore = presents();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double used = processorSeconds(editor->pid) - before;
    const uint64_t presented = presents() - presentsBefore;
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    editor.reset();
    waitForBlack(server);
    // Even a still screen is shown again once a second.
    if (presented == 0) {
        state.SkipWithError("no presents were counted");
        return false;
    }
    idle.cpuPercent += 100.0 * used / wall;
    idle.presentsPerSecond += double(presented) / wall;
    return true;
}

// The sample's map view zoomed out one step with the "-" button; false once
// the benchmark has been told why not.
bool zoomOut(benchmark::State& state, const OwnServer& server, const EditorFolder& folder)
{
    const std::vector<uint32_t> before = mapViewGrid(server);
    // Away from the map view afterwards, so that no hover changes it.
    server.xdotool("mousemove 683 54 click 1 sleep 0.3 mousemove 900 90");
    Clock::time_point ignored;
    if (!waitFor([&] { return mapViewGrid(server) != before; }, Bound, ignored)) {
        state.SkipWithError(("the zoom did not change the view: " + folder.log().substr(0, 500)).c_str());
        return false;
    }
    return true;
}

void idle(benchmark::State& state)
{
    OwnServer server;
    if (!ready(state, server))
        return;
    EditorFolder source;
    const fs::path sample = source.root / "missions/sample.ca";
    const fs::path water = source.root / "missions/water.ca";
    const fs::path dry = source.root / "missions/dry.ca";
    if (!source.valid || !makeGeneratedMissions(sample, water, dry)) {
        state.SkipWithError("no generated missions");
        return;
    }
    Idle onSample, zoomedOut, withWater, withoutWater;
    auto zoom = [&](const EditorFolder& folder) { return zoomOut(state, server, folder); };
    for (auto _ : state) {
        if (!measureIdle(state, server, sample, onSample) || !measureIdle(state, server, sample, zoomedOut, zoom) ||
            !measureIdle(state, server, water, withWater) || !measureIdle(state, server, dry, withoutWater))
            return;
    }
    const double n = double(state.iterations());
    for (const auto& [name, figures] : {std::pair{"sample", &onSample}, {"sample_zoomed_out", &zoomedOut},
                                        {"water_view", &withWater}, {"dry_view", &withoutWater}}) {
        state.counters[std::string(name) + "_cpu_percent"] = figures->cpuPercent / n;
        state.counters[std::string(name) + "_presents_per_s"] = figures->presentsPerSecond / n;
    }
}

// The anchor: this program again, as a bare OpenGL window on the same display.
void bareExecToFirstFrame(benchmark::State& state)
{
    OwnServer server;
    if (!ready(state, server))
        return;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    double peak = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Child bare(fs::temp_directory_path(), {self, BareWindowArgument}, {"DISPLAY=" + server.name});
        Clock::time_point shown;
        if (!waitFor([&] { return anythingShown(server); }, Bound, shown)) {
            state.SkipWithError("the bare window showed nothing");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
        std::this_thread::sleep_for(std::chrono::seconds(1));
        peak += peakResidentMiB(bare.pid);
    }
    state.counters["peak_rss_mib"] = peak / double(state.iterations());
}

// The anchor's own process: the bare loop in a window until it is ended.
int bareWindow()
{
    bare::Scene scene;
    if (!scene.open(1, true))
        return 1;
    // Drawn again and again: a frame swapped before the window is mapped shows nothing.
    for (SDL_Event event;;) {
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT)
                return 0;
        scene.draw();
        glFinish();
    }
}

} // namespace

BENCHMARK(execToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(reloadFromMenu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(saveUnderName)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(generate128)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(idle)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(bareExecToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], BareWindowArgument) == 0)
        return bareWindow();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
