#include "game/core/TextVariables.h"

#include <map>

namespace {

std::map<std::string, std::string>& store()
{
    static std::map<std::string, std::string> variables;
    return variables;
}

} // namespace

void setTextVariable(const std::string& name, const std::string& value)
{
    if (!name.empty())
        store()[name] = value;
}

int expandTextVariables(std::string& text)
{
    auto& variables = store();
    int count = 0;
    for (const auto& [name, value] : variables) {
        // The search goes on at the inserted value, so that a later variable
        // named there is expanded too; a value holding its own name would be
        // found there again without end, so then it goes on after the value.
        const size_t resume = value.find(name) == std::string::npos ? 0 : value.size();
        size_t at = text.find(name);
        while (at != std::string::npos) {
            text.replace(at, name.size(), value);
            ++count;
            at += resume;
            if (at >= text.size())
                break;
            at = text.find(name, at);
        }
    }
    variables.clear();
    return count;
}
