/*
 * WinMain brings the editor up under runGuarded. It takes the single-instance lock, opens the
 * debug log, sets up the archive system, root file system, configuration and main archive, then
 * loads the cursor animation and default font. Next it makes the Game and its window, installs
 * hooks that let the game loop and the render drivers call the small functions of this file,
 * registers the commands, and builds the display device. When the device starts, the start lines
 * and any ZK3_CONSOLE_LINES are executed before the main loop. Every exit after the window exists
 * goes through theGame->shutdown and then shutdownApplication.
 */
#include "game/main/Startup.h"

#include "functional/framework/Game.h"
#include "functional/framework/Log.h"
#include "functional/framework/TrackedHeap.h"
#include "functional/framework/Version.h"
#include "functional/fs/FSRootSystem.h"
#include "functional/fs/StringTable.h"
#include "functional/paint/InGamePainterEnvironment.h"
#include "functional/render/D3DDriver.h"
#include "functional/render/DataCache.h"
#include "functional/render/Renderdriver.h"
#include "functional/window/FwWindow.h"
#include "game/console/RegisterCommands.h"
#include "game/core/CommandMap.h"
#include "game/core/FatalMessages.h"
#include "game/main/Configuration.h"
#include "game/main/CrashLog.h"
#include "game/main/DisplayDevice.h"
#include "game/main/MouseCursor.h"
#include "game/main/Screenshot.h"
#include "game/mapview/MapViewHooks.h"
#include "game/state/LoadingProgress.h"
#include "game/ui/FontCache.h"
#include "game/ui/IGViewEnvironment.h"
#include "game/ui/ImageCache.h"
#include "game/ui/MouseAnimation.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/NamedLock.h"
#include "platform/SystemInfo.h"
#include "platform/TerminationSignals.h"
#include "platform/Time.h"
#include "platform/Window.h"
#include "zk3archive/Archive.h"

#include <cstdlib>
#include <cstring>
#include <functional>

// Set in WinMain from its argument, or empty when that argument is null.
std::string commandLineText;

// Executed in this order once the display device has started, before the ZK3_CONSOLE_LINES lines.
const char* const startLines[4] = {"init (local.editor)", "local()start-host()", "fump-water()", "disable(Occupation)"};

namespace {

// The string table entry used as the window title.
constexpr uint32_t windowTitleId = 0xA0E3;
// Combined with the entry name "rscursor" to find the cursor animation in the main archive.
constexpr uint32_t mouseAnimationTag = makeArchiveTag('a', 'n', 'i', 'm');

// Installed as the reactivated display hook. The device is rebuilt only when refresh is not -1 and
// recreateDevice is set.
void reactivated()
{
    if (theConfiguration.refresh != -1 && theConfiguration.recreateDevice)
        videoCreateDevice();
}

// Copies the window's cursor position into the render driver. It returns quietly when the driver,
// game, window or handle is missing.
void updateMouse()
{
    if (!theRenderDriver || !theGame || !theGame->getWindow() || !theGame->getWindow()->getHandle())
        return;
    int32_t x, y;
    theGame->getWindow()->getHandle()->cursorPosition(x, y);
    theRenderDriver->setCursorPosition(x, y);
}

void presentFrame()
{
    if (!theRenderDriver)
        return;
    // Nothing here turns the switch off, so while it is on, every presented frame is dumped. The
    // dump reads the screen before the cursor call and the swap.
    if (screenshotSwitch)
        beginDump(theRenderDriver);
    // A swap may rebuild the device, so the pointer is read afresh each time.
    if (theRenderDriver->cursorShown && theRenderDriver->cursorSurface)
        theRenderDriver->showCursor(true);
    theRenderDriver->performSwap();
    // The loop paints every pass: on a display it waits for the refresh, as
    // a flip waits for the vertical blank, instead of drawing frames nobody sees.
    static platform::FramePacer pacer;
    FwWindow* window = theGame ? theGame->getWindow() : nullptr;
    if (window && window->getHandle() && !window->getHandle()->isHeadlessWindow())
        pacer.wait(window->getHandle()->refreshRate());
}

// The software 3D device is too slow to edit on: the user is told and the
// program ends with a failure code.
void softwareModeFatal(platform::Window* window)
{
    // Pending log lines are written first because std::exit does not come back. The exit value 1
    // is the same as startFailureExitCode.
    finishPendingLog();
    platform::showMessageBox(window, getFatalMessage(7), getFatalMessage(3), platform::MessageBoxIcon::None);
    std::exit(1);
}

// Installed as the Direct3D driver's mousePosition hook. When it returns false, x and y are left
// untouched.
bool mousePosition(int32_t* x, int32_t* y)
{
    if (!theGame || !theGame->getWindow() || !theGame->getWindow()->getHandle())
        return false;
    theGame->getWindow()->getHandle()->cursorPosition(*x, *y);
    return true;
}

// A missing cursor entry is not an error. The entry is released on both paths, including when
// loadMouseAnimation throws. WinMain calls this only after it has checked theMainArchive.
void loadCursorAnimation()
{
    ArchiveEntry* entry = nullptr;
    if (!theMainArchive->openEntry(mouseAnimationTag, "rscursor", &entry) || !entry)
        return;
    logPrintf("Loading the mouse cursor.\n");
    try {
        loadMouseAnimation(entry);
    } catch (...) {
        entry->release();
        throw;
    }
    entry->release();
}

// A headless run has nobody at the console: the lines of ZK3_CONSOLE_LINES
// stand in for what would be typed there.
void runHookConsoleLines()
{
    const char* value = std::getenv("ZK3_CONSOLE_LINES");
    if (!value)
        return;
    std::string lines = value;
    size_t start = 0;
    // The test is <= so the piece after the last newline is still read. For "a\n\nb", the lines
    // are "a", "" and "b"; the empty one is skipped, and the loop ends when start passes the size.
    while (start <= lines.size()) {
        size_t end = lines.find('\n', start);
        if (end == std::string::npos)
            end = lines.size();
        const std::string line = lines.substr(start, end - start);
        if (!line.empty()) {
            logPrintf("console input: %s\n", line.c_str());
            executeCommand(line);
        }
        start = end + 1;
    }
}

} // namespace

// Returns false when a headless run was asked for, or when there is a real window. A null window
// or an unrequested headless window leads to the message box and true.
bool refuseRunWithoutWindow(const platform::Window* window)
{
    if (platform::headlessRequested() || (window && !window->isHeadlessWindow()))
        return false;
    // The lines waiting for the processor-speed report explain the start; they go before the box.
    finishPendingLog();
    const std::string display = platform::displayName();
    std::string text = "No window could be opened";
    // With no display name the text blames the environment; otherwise it names the display and the
    // window's failure text.
    if (display.empty())
        text += ": neither DISPLAY nor WAYLAND_DISPLAY names a display.";
    else
        text += " on the display \"" + display + "\" (" + (window ? window->failure() : std::string()) + ").";
    text += "\nZK3_HEADLESS=1 runs the editor without a window.";
    platform::showMessageBox(nullptr, text.c_str(), getFatalMessage(3), platform::MessageBoxIcon::Error);
    return true;
}

namespace {

// The game may not exist yet when the failure came early, so the window is taken from it only when
// it does.
void handleFailure()
{
    addTraceEntry("cleaning up...");
    shutdownApplication(theGame ? theGame->getWindow() : nullptr);
}

} // namespace

void openConfiguredDebugLog()
{
    platform::RegistryKey key;
    // A missing key or value is silent; only a value of the wrong type or one naming a folder is
    // logged.
    if (!openEditorRegistryKey(key, nullptr, true))
        return;
    char path[260];
    uint32_t size = sizeof path;
    platform::RegistryType type;
    if (key.queryValue("logfile", &type, path, &size) != platform::RegistryStatus::Ok)
        return;
    if (type != platform::RegistryType::Text) {
        logPrintf("3000 .config: The value logfile is not text; it is ignored.\n");
        return;
    }
    // The value may fill the buffer without its own NUL, so the end is placed at size or at the
    // last byte. For example, a size of 260 puts the NUL at path[259].
    path[size < sizeof path ? size : sizeof path - 1] = '\0';
    const std::string native = configuredLogPath(path);
    // Rotation would rename a folder of that name.
    if (isDirectory(native.c_str())) {
        logPrintf("3000 .config: The value logfile names the folder %s; no debug log is written.\n", native.c_str());
        return;
    }
    openDebugLog(native.c_str());
}

void shutdownApplication(FwWindow* window)
{
    // Lines still waiting for the processor-speed report go out before
    // anything shut-down writes straight to standard error, the leak report last.
    finishPendingLog();
    // The caches are cleared while the root system and archive still exist, and the archive
    // pointer is dropped together with the root system.
    theDataCache().clear();
    clearImageCache();
    flushFonts();
    delete theRootSystem;
    theRootSystem = nullptr;
    theMainArchive = nullptr;
    // Its textures go before the driver that made them.
    delete thePainterEnvironment;
    // The mouse animation is freed after the device, the window before the game, and the data
    // cache's storage goes only after its archive is detached.
    videoDestroyDevice();
    freeMouseAnimation();
    delete window;
    delete theGame;
    theGame = nullptr;
    theDataCache().setArchive(nullptr);
    theDataCache().releaseStorage();
    // This comes last so that the leak report sees every release above.
    _memory_shutdown();
}

// Handlers run in order, from most specific to least. Each one first shuts the application down
// through handleFailure and only then shows the box or writes the crash log. Any other thrown
// value is logged with code 0.
int runGuarded(const std::function<int()>& body)
{
    // A failure caught here is not a normal end: the process reports it with its exit code.
    try {
        return body();
    } catch (const NoMoreMemoryException&) {
        handleFailure();
        platform::showMessageBox(nullptr, getFatalMessage(6), getFatalMessage(3), platform::MessageBoxIcon::None);
        return failureExitCode;
    } catch (int code) {
        handleFailure();
        writeCrashLog(code);
        return failureExitCode;
    } catch (const SystemError& error) {
        handleFailure();
        writeCrashLog(error);
        return failureExitCode;
    } catch (...) {
        handleFailure();
        writeCrashLog(0);
        return failureExitCode;
    }
}

int WinMain(void* instance, const char* commandLine)
{
    // These steps run before runGuarded, outside its handlers.
    platform::ensureStandardDescriptors();
    startCpuSpeedMeasurement();
    getZK3Version();
    installFatalHandlers();
    platform::catchTerminationSignals();
    return runGuarded([&]() -> int {
        // Owned until the process ends; the kernel frees it then.
        static platform::NamedLock instanceLock("ZK3Mutex");
        // A false result with an empty failure text means another instance holds the lock.
        if (!instanceLock.acquire(100)) {
            // A running instance ends this one quietly; anything else is said.
            if (instanceLock.failure().empty())
                return 0;
            logPrintf("5000 .main: The single-instance lock cannot be made (%s); the editor does not start.\n",
                      instanceLock.failure().c_str());
            return startFailureExitCode;
        }
        commandLineText = commandLine ? commandLine : "";
        openConfiguredDebugLog();
        resetMouseAnimation();
        // The archive system is optional; without it, the language is not set.
        if (getArchiveSystem(&theArchiveSystem) && theArchiveSystem)
            theArchiveSystem->setLanguage(platform::defaultLanguageId());
        else
            logPrintf("5000 .main: The archive library is not available; only folders are mounted.\n");
        fillDefaultCursorPicture();
        theRootSystem = new (TRACKED("rootsystem")) FSRootSystem();
        // The defaults are set before readConfiguration so that the file overrides only what it
        // names.
        setDefaultConfiguration();
        readConfiguration();
        checkDisplayDevice();
        theDataCache().setArchive(theMainArchive);
        // Without the main archive, the process ends through std::_Exit after flushing the log and
        // showing the box. That skips destructors and atexit handlers.
        if (!theMainArchive) {
            finishPendingLog();
            platform::showMessageBox(nullptr, getFatalMessage(4), getFatalMessage(3), platform::MessageBoxIcon::Error);
            std::_Exit(startFailureExitCode);
        }
        loadCursorAnimation();
        // Started only after the animation has been loaded.
        startMouseAnimation(0);
        defaultFont = loadFont("arial9");

        theGame = new (TRACKED("WinMain game")) Game(instance);
        FwWindow* window = new (TRACKED("main::FwWindow")) FwWindow(loadTableString(windowTitleId));
        theGame->setWindow(window);
        // The window is shown before the check, because the check reads whether a real window was
        // opened.
        window->show();
        if (refuseRunWithoutWindow(window->getHandle())) {
            theGame->shutdown();
            shutdownApplication(window);
            return startFailureExitCode;
        }
        // These hooks are installed before videoCreateDevice, so building or rebuilding the device
        // can already call them. Both driver kinds rebuild through videoCreateDevice.
        GameDisplayHooks hooks;
        hooks.reactivated = reactivated;
        hooks.updateMouse = updateMouse;
        hooks.centerMouseCursor = centerMouseCursor;
        hooks.updateMouseAnimation = []() { updateMouseAnimation(); };
        hooks.presentFrame = presentFrame;
        setGameDisplayHooks(hooks);
        installMapViewHooks();
        installLoadingProgress();
        D3DDriverHooks driverHooks;
        driverHooks.softwareModeFatal = softwareModeFatal;
        driverHooks.rebuildDevice = [] { videoCreateDevice(); };
        driverHooks.mousePosition = mousePosition;
        setD3DDriverHooks(driverHooks);
        DDrawDriverHooks softwareHooks;
        softwareHooks.rebuildDevice = [] { videoCreateDevice(); };
        setDDrawDriverHooks(softwareHooks);

        // Commands are registered before the start lines execute them.
        registerCommands();
        DisplayDeviceHooks deviceHooks;
        deviceHooks.screenChanged = broadcastScreenChanged;
        setDisplayDeviceHooks(deviceHooks);
        const bool started = videoCreateDevice();
        if (started) {
            for (const char* line : startLines)
                executeCommand(line);
            runHookConsoleLines();
            // The pushed editor state keeps the loop running until "quit".
            theGame->execute();
        } else {
            finishPendingLog();
            // The failure box is shown before the shared shut-down below, while the window still
            // exists.
            platform::showMessageBox(window->getHandle(), getFatalMessage(5), getFatalMessage(3),
                                     platform::MessageBoxIcon::Error);
        }
        theGame->shutdown();
        shutdownApplication(window);
        // Every path after the window exists gives 0 only when the device started.
        return started ? 0 : startFailureExitCode;
    });
}
