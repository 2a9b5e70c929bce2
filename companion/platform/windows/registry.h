#pragma once
// Reading texts from the registry.
#include <windows.h>

#include <string>

// The text of a value (any type, not expanded), or "" on any failure. `extra`
// picks a registry view: 0, KEY_WOW64_32KEY or KEY_WOW64_64KEY.
std::string regString(HKEY root, const std::string& key, const std::string& value, REGSAM extra);

// Writes under HKEY_CURRENT_USER, creating the key; each gives the system's
// error text, empty on success.
std::string regSetString(const std::string& key, const std::string& value, const std::string& text);
std::string regSetDword(const std::string& key, const std::string& value, unsigned long number);
// Deleting what is missing is no error; nothing is reported.
void regDeleteValue(const std::string& key, const std::string& value);
void regDeleteKey(const std::string& key);
