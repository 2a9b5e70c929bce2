#pragma once
#include <string_view>

// True when dotted version a is newer than b: parts compared from the left as
// decimal numbers, a missing or non-numeric part counting as 0 (1.10 > 1.9,
// 1.4 == 1.4.0).
bool newer(std::string_view a, std::string_view b);
