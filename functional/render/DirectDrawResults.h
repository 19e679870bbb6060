// Readable texts for the result codes of the video device layer, and the
// check that logs a failed call with its text.
#pragma once

#include <cstdint>

// The code's name and a one-sentence description; "" for an unknown code.
const char* directDrawResultText(int32_t result);
// True for exactly 0; otherwise logs the file, line, label, object address,
// method and text, and answers false.
bool checkDirectDrawCall(const void* object, const char* label, const char* method, int32_t result, const char* file,
                         int line);
// Number of rows of the result table.
int directDrawResultCount();
