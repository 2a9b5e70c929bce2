#pragma once
// The local calendar time of a moment, safe from any thread (std::localtime
// shares one buffer; each system names its reentrant form differently).
#include <ctime>

namespace platform {

std::tm localTime(std::time_t t);

}  // namespace platform
