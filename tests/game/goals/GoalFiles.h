// Goal files as the tests mount them: text resources are CR LF files.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

inline std::string crlf(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// The sample data's mission-goal file as it is packed.
inline std::string sampleGoalFile()
{
    std::ifstream in(std::string(ZK3_SOURCE_DIR) + "/data/text/ZK3missiongoals.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return crlf(text.str());
}

inline size_t countOf(const std::string& text, const std::string& line)
{
    size_t n = 0;
    for (size_t pos = text.find(line); pos != std::string::npos; pos = text.find(line, pos + 1))
        ++n;
    return n;
}
