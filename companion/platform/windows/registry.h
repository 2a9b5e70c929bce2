#pragma once
// Reading texts from the registry.
#include <windows.h>

#include <string>

// The text of a value (any type, not expanded), or "" on any failure. `extra`
// picks a registry view: 0, KEY_WOW64_32KEY or KEY_WOW64_64KEY.
std::string regString(HKEY root, const std::string& key, const std::string& value, REGSAM extra);
