// Turns a text resource kept with LF line ends into the CR LF form every reader
// of the game expects, and refuses a source that those readers would misparse
// without a word (they report nothing and silently drop records or lines).
//   textres KIND IN OUT [FIELDS]
// KIND: kv     key-value records (text tables, relation files)
//       lines  line tables read up to the first empty line; FIELDS, when
//              given, is the number of ';'-separated fields of every line
//              that is not a "//" comment
//       plain  token lines (trade prices, price development)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: textres kv|lines|plain IN OUT [FIELDS]\n");
        return 1;
    }
    std::string kind = argv[1];
    if (kind != "kv" && kind != "lines" && kind != "plain") {
        std::fprintf(stderr, "textres: unknown kind '%s'\n", kind.c_str());
        return 1;
    }
    long fields = argc == 5 ? std::strtol(argv[4], nullptr, 10) : 0;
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
    if (kind == "kv")
        checkKeyValue(lines, problems);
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
