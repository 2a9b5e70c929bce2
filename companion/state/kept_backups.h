#pragma once
// The daily backups of the stored state in the data folder's "backups":
// "tracker-<day>.db" (copies of the database) and the older
// "tracker-<day>.json" (the whole document as it was), as the page lists
// them and hands one back.
#include <cstdint>
#include <string>
#include <vector>

struct KeptBackup {
  std::string name;  // "tracker-2027-01-03.db"
  std::string day;   // "2027-01-03"
  int64_t size = 0;
};

// Whether `name` is a backup's file name, and nothing else (no folder in it).
bool backupNameOk(const std::string& name);

// The backups kept, newest day first; on one day the database before the
// older form. A folder that can't be listed holds none.
std::vector<KeptBackup> keptBackups(const std::string& dataDir);
