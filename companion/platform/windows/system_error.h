#pragma once
// The system's message text for a Windows error code, without the trailing
// line break and full stop.
#include <string>

std::string systemMessage(unsigned long code);
