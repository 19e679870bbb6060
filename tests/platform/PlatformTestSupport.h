// Helpers shared by the platform tests: a fresh folder per test, a scoped
// environment variable and a capture of the platform log.
#pragma once

#include "platform/PlatformLog.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace platformtest {

class TempFolder {
public:
    TempFolder() {
        // mkdtemp rewrites the XXXXXX in place, so the template is copied into a writable buffer
        // with its terminating zero. If the call fails, path_ stays empty.
        std::string tmpl = (std::filesystem::temp_directory_path() / "zk3-platform-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data()))
            path_ = buf.data();
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor, and
        // an empty path_ skips removal altogether.
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string at once, because a later setenv or unsetenv may
        // invalidate the pointer that getenv returned.
        if (const char* old = std::getenv(name))
            old_ = old;
        // A null value unsets the variable for the object's lifetime. The destructor puts back the
        // old value or unsets it again, so nested ScopedEnv objects unwind in reverse order.
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// One vector is shared by every LogCapture; the sink lambda captures nothing and reaches the lines
// through this function.
inline std::vector<std::string>& capturedLines() {
    static std::vector<std::string> lines;
    return lines;
}

class LogCapture {
public:
    // Clearing on construction means lines() holds only what was logged after this capture began.
    // The previous sink is kept and put back on destruction.
    LogCapture() {
        capturedLines().clear();
        previous_ = platform::setLogSink([](const char* line) { capturedLines().push_back(line); });
    }
    ~LogCapture() { platform::setLogSink(previous_); }
    const std::vector<std::string>& lines() const { return capturedLines(); }

private:
    platform::LogSink previous_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binary mode with truncation writes content byte for byte, carriage returns and zero bytes
// included, and replaces anything already there.
inline void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

} // namespace platformtest
