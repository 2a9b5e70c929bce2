#pragma once
// What the stored tracker state's parts share: the day names of its backups,
// the test of a whole state, and the pruning of the backups folder.
#include <chrono>
#include <string>
#include <string_view>

inline constexpr int kBackupsKept = 30;

// "2024-03-09" for the local date of `t`.
std::string localDay(std::chrono::system_clock::time_point t);

// Whether a request body may become the state: valid JSON of at least two
// bytes once white space is trimmed.
bool acceptableState(std::string_view body);

// Deletes the names beginning with "tracker-" that sort first (the oldest
// dates) until `keep` remain; errors are ignored.
void pruneBackups(const std::string& dir, int keep);
