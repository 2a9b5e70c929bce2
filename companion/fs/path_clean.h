#pragma once
// Lexical path cleaning for the two path styles the companion meets: Windows
// paths (also found in Steam's files) and POSIX paths. The native style is the
// default; the other one stays available so that both can be tested anywhere.
#include <string>
#include <string_view>
#include <vector>

enum class PathStyle { Posix, Windows };

#ifdef _WIN32
inline constexpr PathStyle kNativeStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativeStyle = PathStyle::Posix;
#endif

char separator(PathStyle style = kNativeStyle);

// Removes repeated separators and "." elements and resolves ".." lexically (a
// ".." at the top of a rooted path is dropped); "" becomes ".". Windows style
// also accepts "/" and keeps a drive ("C:") or share ("\\server\share") prefix.
std::string cleanFsPath(std::string_view p, PathStyle style = kNativeStyle);

// The cleaned path of `dir` + separator + `name`; `name` never replaces `dir`,
// even when it looks absolute or names a drive.
std::string joinFs(std::string_view dir, std::string_view name, PathStyle style = kNativeStyle);

// The folder that holds `p`, cleaned ("." when there is none).
std::string parentDir(std::string_view p, PathStyle style = kNativeStyle);

// Whether the cleaned `path` is the cleaned `base` or lies below it.
bool within(const std::string& base, const std::string& path, PathStyle style = kNativeStyle);

// Whether `p`, cleaned, equals some cleaned entry of `list`, ignoring case.
bool containsFold(const std::vector<std::string>& list, std::string_view p, PathStyle style = kNativeStyle);
