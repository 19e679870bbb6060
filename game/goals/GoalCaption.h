// One captioned goal as the caption rendering hands it out.
#pragma once

#include <string>

struct GoalCaption {
    bool fulfilled = false;
    std::string text;
    bool orFlag = false;
    bool andFlag = true;
};
