#pragma once
// The page's tracker state in the data folder: "tracker.json", replaced
// atomically, and one copy per day in "backups", thirty days deep.
#include <chrono>
#include <string>
#include <string_view>

inline constexpr int kBackupsKept = 30;

// "2024-03-09" for the local date of `t`.
std::string localDay(std::chrono::system_clock::time_point t);

// Whether a request body may become the state: valid JSON of at least two
// bytes once white space is trimmed.
bool acceptableState(std::string_view body);

// Writes "tracker.json" (its error is returned), then the backup of `day` and
// the pruning of old ones (whose failures are ignored).
std::string storeState(const std::string& dataDir, std::string_view body, const std::string& day);

// Deletes the names beginning with "tracker-" that sort first (the oldest
// dates) until `keep` remain; errors are ignored.
void pruneBackups(const std::string& dir, int keep);
