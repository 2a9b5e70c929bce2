#pragma once
// Small text helpers shared across the companion.
#include <string>
#include <string_view>

std::string lowerAscii(std::string_view s);
bool equalFold(std::string_view a, std::string_view b);
bool endsWithFold(std::string_view s, std::string_view suffix);
std::string trimSpace(std::string_view s);
// printf-style formatting into a std::string. C99 formats (%zu and the like)
// on every target: mingw's C++ library uses its own conforming printf, so
// the checks follow GNU's rules rather than the Microsoft runtime's.
std::string format(const char* fmt, ...) __attribute__((format(gnu_printf, 1, 2)));
