/*
 * Runs the importer without windows, driven by a script. ScriptHost stands in for the dialog: it
 * keeps rows, selection, slider position and the next file to open in plain fields. It prints rows
 * to standard output and messages to standard error. runScript sends Init, turns each script line
 * into one importDialogProc call, setting host state first where the event reads it, and ends with
 * Destroy and an exit code.
 */
#include "briefimp/ScriptDriver.h"

#include "briefimp/ProgramEnvironment.h"
#include "briefimp/core/Importer.h"
#include "briefimp/core/UserImage.h"

#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/TerminationSignals.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

class ScriptHost : public ImporterHost {
public:
    void showMessage(const std::string& text, bool error) override
    {
        // The buffer leaves room for the text, the caption and some framing. It starts zero-filled
        // and is printed up to its first zero.
        std::string line(text.size() + sizeof messageCaption + 8, '\0');
        platform::formatHeadlessMessage(line.data(), unsigned(line.size()), text.c_str(), messageCaption);
        std::cerr << line.c_str() << (error ? " (error)" : "") << std::endl;
        failed_ = failed_ || error;
    }
    void setRows(const std::vector<std::string>& rows) override
    {
        rows_ = rows;
        // A new row list clears the selection to -1.
        selected_ = -1;
        for (size_t i = 0; i < rows.size(); ++i)
            std::cout << "row " << i << ": " << rows[i] << "\n";
        std::cout.flush();
    }
    int selectedRow() const override { return selected_; }
    void selectRow(int row) override { selected_ = hasRow(row) ? row : -1; }
    bool hasRow(int row) const { return row >= 0 && size_t(row) < rows_.size(); }
    void invalidatePreview() override {}
    bool chooseImageFile(std::string& path) override
    {
        // Returns the path of the last open command; an empty path counts as a cancelled choice.
        path = chosen_;
        return !path.empty();
    }
    std::string readRegistrySetting(const std::string& name) override { return readAddonSetting(name); }
    bool listFolder(const std::string& pattern, std::vector<FolderEntry>& found) override
    {
        return listFolderEntries(pattern, found);
    }
    int sliderPosition() const override { return slider_; }

    void choose(const std::string& path) { chosen_ = path; }
    // Out-of-range positions are clamped to the slider's range rather than refused.
    void moveSlider(int position) { slider_ = std::clamp(position, sliderMinimum, sliderMaximum); }
    // True once the importer has shown an error box.
    bool failed() const { return failed_; }

private:
    std::vector<std::string> rows_;
    int selected_ = -1;
    int slider_ = 0;
    std::string chosen_;
    bool failed_ = false;
};

void putU16(std::string& out, uint32_t v)
{
    // Bytes go out little-endian, so 0x1234 is written as 0x34, then 0x12.
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

} // namespace

bool writeTgaFile(const std::string& path, const BriefImage& image)
{
    if (!image.rows)
        return false;
    // The header is 12 zero bytes with byte 2 set to 2, then 16-bit width and height, 32 and 8.
    // Sizes above 65535 lose their high bits.
    std::string out(12, '\0');
    out[2] = 2;
    putU16(out, uint32_t(image.width));
    putU16(out, uint32_t(image.height));
    out.push_back(32);
    out.push_back(8);
    // Rows go out bottom row first, and each 32-bit pixel is written low byte first.
    for (int32_t y = image.height - 1; y >= 0; --y)
        for (int32_t x = 0; x < image.width; ++x) {
            uint32_t p = image.pixel(x, y);
            putU16(out, p & 0xFFFF);
            putU16(out, p >> 16);
        }
    return platform::replaceFileWhole(path, out.data(), out.size());
}

int runScript(const std::string& scriptPath, const std::string& backgroundPath)
{
    std::ifstream script(scriptPath);
    if (!script) {
        std::cerr << "briefimp: cannot read the script " << scriptPath << std::endl;
        return ScriptUsageError;
    }
    ScriptHost host;
    Importer importer(host);
    if (!startImporter(importer, backgroundPath))
        return ScriptFailed;
    importDialogProc(importer, DialogEvent::Init);

    std::string line;
    int lineNumber = 0;
    bool failed = false;
    // Stops at end of file, after a quit closes the importer, or on a termination request.
    while (!importer.closed && !platform::terminationRequested() && std::getline(script, line)) {
        ++lineNumber;
        // Carriage returns are stripped, so scripts with CRLF line ends work.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string command;
        // Blank lines and lines whose first word starts with # are skipped.
        if (!(words >> command) || command[0] == '#')
            continue;
        std::string argument;
        // The argument is the rest of the line after the command, with inner spaces kept, so paths
        // may contain spaces.
        std::getline(words >> std::ws, argument);
        auto number = [&](int& out) {
            try {
                size_t used = 0;
                // The whole argument must be a number. "12" gives 12, while "12x", "" or a value
                // beyond int fail, and the command then falls through to the usage error.
                out = std::stoi(argument, &used);
                return used == argument.size();
            } catch (const std::exception&) {
                return false;
            }
        };
        int value = 0;
        bool ok = true;
        bool actionFailed = false;
        if (command == "select" && number(value)) {
            // A missing row is reported and counts as a failure, but the script goes on: the
            // selection is cleared to -1 and SelectionChanged is still sent.
            if (!host.hasRow(value)) {
                std::cerr << "briefimp: line " << lineNumber << ": there is no row " << value << std::endl;
                actionFailed = true;
            }
            host.selectRow(value);
            importDialogProc(importer, DialogEvent::SelectionChanged);
        } else if (command == "open" && !argument.empty()) {
            host.choose(argument);
            importDialogProc(importer, DialogEvent::LoadImage);
        } else if (command == "drop" && !argument.empty()) {
            importDialogProc(importer, DialogEvent::DropFile, argument);
        } else if (command == "slider" && number(value)) {
            host.moveSlider(value);
            importDialogProc(importer, DialogEvent::Slider);
        } else if (command == "save" && argument.empty()) {
            importDialogProc(importer, DialogEvent::Save);
        } else if (command == "delete" && argument.empty()) {
            importDialogProc(importer, DialogEvent::DeleteImage);
        } else if (command == "preview" && !argument.empty()) {
            // The preview is composed on demand, then its canvas is written as TGA.
            paintPreview(importer);
            if (!writeTgaFile(argument, *importer.canvas)) {
                std::cerr << "briefimp: line " << lineNumber << ": cannot write " << argument << std::endl;
                actionFailed = true;
            }
        } else if (command == "quit" && argument.empty()) {
            importDialogProc(importer, DialogEvent::Close);
        } else {
            std::cerr << "briefimp: line " << lineNumber << ": not a command: " << line << std::endl;
            ok = false;
        }
        // A line that is not a valid command ends the script at once, still sending Destroy.
        if (!ok) {
            importDialogProc(importer, DialogEvent::Destroy);
            return ScriptUsageError;
        }
        failed = failed || actionFailed;
    }
    // A script cut short by a signal did not do what it says.
    if (platform::terminationRequested()) {
        std::cerr << "briefimp: ended by signal " << platform::terminationSignal() << " at line " << lineNumber
                  << std::endl;
        failed = true;
    }
    importDialogProc(importer, DialogEvent::Destroy);
    // Returns ScriptFailed after any failed action, signal or error message, otherwise 0.
    return failed || host.failed() ? ScriptFailed : 0;
}
