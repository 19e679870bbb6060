// Runs the real editor program headless in a fresh folder of its own, with
// a private registry store, lock folder and state folder.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

// How many times slower than a quiet machine this one runs now (1 to 8): the
// bounds of the runs' waits grow with it.
inline double loadScale()
{
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    const double cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp(load / cores, 1.0, 8.0);
}

class EditorRun {
public:
    EditorRun()
    {
        std::random_device random;
        root_ = std::filesystem::temp_directory_path() /
                ("zk3-e2e-" + std::to_string(random()) + "-" + std::to_string(random()));
        for (const char* folder : {"missions", "maps", "install", "run", "state", "work"})
            std::filesystem::create_directories(root_ / folder);
    }
    ~EditorRun()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    std::string path(const std::string& name) const { return (root_ / name).string(); }
    std::string registry() const { return path("registry.ini"); }
    std::string runtimeFolder() const { return path("run"); }
    static std::string dataArchive() { return std::string(ZK3_BINARY_DIR) + "/data/zk3.ca"; }

    // The editor's key with the three folders, then `extra` lines, then the
    // "Paths" subkey with `paths` lines (none when `paths` is null).
    void writeRegistry(const std::string& extra, const char* paths) const
    {
        std::string text = "[Software\\Trovik\\ZK3Editor]\n";
        text += "path.missions=text:" + path("missions") + "\n";
        text += "path.maps=text:" + path("maps") + "\n";
        text += "path.install=text:" + path("install") + "\n";
        text += extra;
        if (paths) {
            text += "\n[Software\\Trovik\\ZK3Editor\\Paths]\n";
            text += paths;
        }
        write(registry(), text);
    }
    std::string mainDataPaths() const { return "data=text:" + dataArchive() + "\n"; }

    // Runs the editor to its end; the exit code, or -1 when it could not run.
    // It is killed after `timeoutSeconds` times the machine's load.
    // `environment` is prepended as extra "NAME=value " assignments.
    // `errorRedirect` replaces the capture of standard error (for example "2>&-").
    // `arguments` follow the program's name as they stand (quote them yourself).
    int run(const std::string& environment = "ZK3_HEADLESS=1 ", const std::string& errorRedirect = "",
            int timeoutSeconds = 60, const std::string& arguments = "") const
    {
        int status = std::system(command(environment, errorRedirect,
                                         "timeout -s KILL " + std::to_string(int(timeoutSeconds * loadScale())) + " ", arguments)
                                     .c_str());
        if (status == -1 || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    // Starts the editor without waiting for it, as a child of this process
    // whose termination signals have their default handling; its pid, or -1.
    pid_t start(const std::string& environment) const
    {
        const std::string line = command(environment, "", "", "");
        char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(line.c_str()), nullptr};
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGTERM);
        sigaddset(&defaults, SIGINT);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        pid_t pid = -1;
        if (posix_spawn(&pid, "/bin/sh", nullptr, &attributes, argv, environ) != 0)
            pid = -1;
        posix_spawnattr_destroy(&attributes);
        return pid;
    }

    std::string errorOutput() const { return read(path("stderr")); }

    static std::string read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void write(const std::string& file, const std::string& text)
    {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }

private:
    // The shell line that runs the editor in its work folder; `launcher`
    // goes right before the program's name.
    std::string command(const std::string& environment, const std::string& errorRedirect, const std::string& launcher,
                        const std::string& arguments) const
    {
        const std::string redirect = errorRedirect.empty() ? "2>'" + path("stderr") + "'" : errorRedirect;
        // The editor state keeps the main loop running until "quit".
        const std::string lines =
            environment.find("ZK3_CONSOLE_LINES=") == std::string::npos ? "ZK3_CONSOLE_LINES='quit()' " : "";
        return "cd '" + path("work") + "' && exec env " + lines + "ZK3_REGISTRY='" + registry() + "' XDG_RUNTIME_DIR='" +
               runtimeFolder() + "' XDG_STATE_HOME='" + path("state") + "' LSAN_OPTIONS='suppressions=" + ZK3_SOURCE_DIR +
               "/tests/sanitizer.supp:print_suppressions=0' " + environment + launcher + "'" +
               std::string(ZK3_BINARY_DIR) + "/game/editor' " + arguments + " >'" + path("stdout") + "' " + redirect;
    }

    std::filesystem::path root_;
};
