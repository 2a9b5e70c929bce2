#pragma once
// UTF-8 to UTF-16 and back, for the wide Windows interfaces.
#include <string>

std::wstring widen(const std::string& s);
std::string narrow(const std::wstring& s);
