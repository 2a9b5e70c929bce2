#pragma once
#include <string>
#include <string_view>

#include "util/result.h"

// Hexadecimal digits to bytes; an error on odd length or another character.
Result<std::string> unhex(std::string_view hex);
