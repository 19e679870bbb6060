// The two kinds of document a save holds; the archive's identifier tells them apart.
#pragma once

#include <cstdint>

constexpr int32_t DOCUMENT_INFINITE_MAP = 666;
constexpr int32_t DOCUMENT_MISSION = 667;
