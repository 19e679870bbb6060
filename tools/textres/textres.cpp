// Turns a text resource kept with LF line ends into the CR LF form every reader
// of the game expects, and refuses a source that those readers would misparse
// without a word (they report nothing and silently drop records or lines).
//   textres KIND IN OUT [FIELDS]
// KIND: kv     key-value records (text tables, relation files)
//       lines  line tables read up to the first empty line; FIELDS, when
//              given, is the number of ';'-separated fields of every line
//              that is not a "//" comment
//       plain  token lines (trade prices, price development)
//       dlg    dialog descriptions: key-value records whose types, ids,
//              drop-down switches, pictures and fonts the editor can use;
//              FIELDS is then the staging folder that holds the pictures
//              (imag/NAME) and fonts (none/NAME.fif) of the data
#include "functional/dialog/DialogValues.h"
#include "functional/fs/StringTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <filesystem>
#include <vector>

namespace {

// The line readers hand lines over in 1,024-byte buffers; longer lines split.
constexpr size_t maxLine = 1023;

struct Problem {
    size_t line;
    std::string text;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

size_t countFields(const std::string& line)
{
    // A run of separators counts as one, as the food and event readers see it.
    size_t n = 0;
    bool inField = false;
    for (char c : line) {
        if (c == ';') {
            inField = false;
        } else if (!inField) {
            inField = true;
            ++n;
        }
    }
    return n;
}

void checkCommon(const std::vector<std::string>& lines, std::vector<Problem>& out)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        for (char c : l) {
            if (c == '\r')
                out.push_back({i + 1, "stray carriage return"});
            else if (c == '\0' || static_cast<unsigned char>(c) == 0xFF)
                out.push_back({i + 1, "byte 0 or 0xFF ends the line early"});
            else
                continue;
            break;
        }
        if (l.size() > maxLine)
            out.push_back({i + 1, "line longer than 1023 characters is split by the reader"});
        if (!l.empty() && isBlank(l.back()))
            out.push_back({i + 1, "trailing blank"});
    }
}

void checkKeyValue(const std::vector<std::string>& lines, std::vector<Problem>& out)
{
    if (!lines.empty() && lines[0].empty())
        out.push_back({1, "empty first line reads as the end of the text"});
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.empty()) {
            if (i > 0 && lines[i - 1].empty())
                out.push_back({i + 1, "two empty lines end the text; the records after them are lost"});
            continue;
        }
        if (isBlank(l[0])) {
            out.push_back({i + 1, "line starting with a blank continues the previous line"});
            continue;
        }
        size_t colon = l.find(':');
        if (colon == std::string::npos || colon == 0) {
            out.push_back({i + 1, "line without a key and colon ends the record and loses the next line"});
            continue;
        }
        std::string key = l.substr(0, colon);
        while (!key.empty() && isBlank(key.back()))
            key.pop_back();
        if (key.empty() || key.find_first_of(" \t") != std::string::npos)
            out.push_back({i + 1, "key with a blank inside ends the record"});
    }
}

void checkLines(const std::vector<std::string>& lines, long fields, std::vector<Problem>& out)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.empty()) {
            out.push_back({i + 1, "empty line ends the table; the lines after it are not read"});
            continue;
        }
        if (fields > 0 && l.rfind("//", 0) != 0 && countFields(l) != size_t(fields))
            out.push_back({i + 1, "expected " + std::to_string(fields) + " fields, found " +
                                      std::to_string(countFields(l))});
    }
}

const char* const controlTypes[] = {
    "Component",     "StaticText",   "Button",       "FontButton",      "EditControl",         "HSlider",
    "VSlider",       "HScrollBar",   "VScrollBar",   "VListBox",        "BackgroundComponent", "ProgressBar",
    "HProgressBar",  "VProgressBar", "Image",        "InvisibleButton", "CoolImage",           "Counter",
    "StatisticForm", "ButtonList",   "NodeProgressBar",
};

// Keys whose whole value names a picture file.
const char* const pictureKeys[] = {
    "Background-Image",  "Thumb-Image",      "Icon-Image",        "ProgressBar-Image", "Font-TGA",
    "Back-Image",        "Button-Plus-Norm", "Button-Plus-Down",  "Button-Minus-Norm", "Button-Minus-Down",
};

bool allDigits(const std::string& text)
{
    size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > start &&
           std::all_of(text.begin() + long(start), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Records of a description that the loader would skip or build wrongly.
void checkDialog(const std::vector<std::string>& lines, const std::filesystem::path& stage, std::vector<Problem>& out)
{
    namespace fs = std::filesystem;
    // The picture cache looks a name up by its first 16 characters.
    auto pictureMissing = [&](const std::string& file) {
        return file.empty() || !fs::exists(stage / "imag" / file.substr(0, 16));
    };
    auto fontMissing = [&](const std::string& font) { return font.empty() || !fs::exists(stage / "none" / (font + ".fif")); };
    size_t i = 0;
    while (i < lines.size()) {
        size_t first = i;
        bool typed = false;
        for (; i < lines.size() && !lines[i].empty(); ++i) {
            const std::string& l = lines[i];
            size_t colon = l.find(':');
            if (colon == std::string::npos)
                continue;  // reported by the key-value checks
            std::string key = trimString(l.substr(0, colon));
            std::string value = l.substr(colon + 1);
            std::string trimmed = trimString(value);
            if (key == "Control-Type") {
                typed = true;
                if (std::find(std::begin(controlTypes), std::end(controlTypes), trimmed) == std::end(controlTypes))
                    out.push_back({i + 1, "unknown control type \"" + trimmed + "\" makes no control"});
            } else if (key == "Control-ID" && allDigits(trimmed)) {
                out.push_back({i + 1, "numeric control id \"" + trimmed + "\": ids are registered names"});
            } else if (key == "Drop-Down" && trimmed == "yes" && value != " yes") {
                out.push_back({i + 1, "drop-down switch must be written \"Drop-Down: yes\" with one blank"});
            } else if (key == "Picture-List" || key == "Font-List") {
                std::vector<std::string> items;
                parseItemList(items, value);
                for (const std::string& item : items) {
                    std::string name = trimString(item);
                    name = name.substr(0, name.find_first_of(" \t"));
                    std::string rest;
                    findNamedItem(rest, name, {item});
                    if (key == "Font-List") {
                        if (fontMissing(trimString(rest)))
                            out.push_back({i + 1, "font \"" + trimString(rest) + "\" is not in the data"});
                        continue;
                    }
                    Point<int> unused{0, 0};
                    std::string file;
                    parsePictureItem(unused, file, rest);
                    if (pictureMissing(file))
                        out.push_back({i + 1, "picture \"" + file + "\" is not in the data"});
                }
            } else if (std::find(std::begin(pictureKeys), std::end(pictureKeys), key) != std::end(pictureKeys) &&
                       pictureMissing(trimmed)) {
                out.push_back({i + 1, "picture \"" + trimmed + "\" is not in the data"});
            }
        }
        if (!typed && i > first)
            out.push_back({first + 1, "record without \"Control-Type\" makes no control"});
        ++i;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: textres kv|lines|plain IN OUT [FIELDS] | textres dlg IN OUT STAGEDIR\n");
        return 1;
    }
    std::string kind = argv[1];
    if (kind != "kv" && kind != "lines" && kind != "plain" && kind != "dlg") {
        std::fprintf(stderr, "textres: unknown kind '%s'\n", kind.c_str());
        return 1;
    }
    if (kind == "dlg" && argc != 5) {
        std::fprintf(stderr, "textres: dlg needs the staging folder\n");
        return 1;
    }
    long fields = argc == 5 && kind != "dlg" ? std::strtol(argv[4], nullptr, 10) : 0;
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "textres: cannot read %s\n", argv[2]);
        return 1;
    }
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos)
            end = data.size();
        lines.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    // Empty lines at the end of the file carry nothing and would end the text anyway.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();

    std::vector<Problem> problems;
    checkCommon(lines, problems);
    if (kind == "kv" || kind == "dlg")
        checkKeyValue(lines, problems);
    if (kind == "dlg")
        checkDialog(lines, argv[4], problems);
    else if (kind == "lines")
        checkLines(lines, fields, problems);
    if (!problems.empty()) {
        for (const Problem& p : problems)
            std::fprintf(stderr, "%s:%zu: %s\n", argv[2], p.line, p.text.c_str());
        return 1;
    }
    std::string outText;
    for (const std::string& l : lines)
        outText += l + "\r\n";
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out.write(outText.data(), std::streamsize(outText.size()));
    if (!out) {
        std::fprintf(stderr, "textres: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
