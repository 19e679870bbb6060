// Placeholders such as "%PLAYER%" in texts shown to the user: callers set the
// values they need, then expand their copy of the text, which forgets them.
#pragma once

#include <string>

// Adds the variable or replaces its value. The name is the whole placeholder,
// percent signs included; an empty name is ignored.
void setTextVariable(const std::string& name, const std::string& value);

// Replaces every occurrence of every set variable, in ascending name order,
// empties the store and answers the number of replacements.
int expandTextVariables(std::string& text);
