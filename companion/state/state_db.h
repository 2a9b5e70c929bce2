#pragma once
// The page's tracker state in the data folder's "tracker.db" (SQLite, WAL
// journal): one row per character record, living or fallen, in the list's
// order, and one row for the rest of the document, with the state's stamp
// (counted up by every write) and the day of the last write. Each write is
// one transaction, so a companion stopped at any point leaves the last whole
// change. Before the first write of a day the database as it stood is copied
// to "backups/tracker-<day of its last write>.db" (each such copy holds that
// day's last state), thirty kept with the older "tracker-<day>.json" copies.
// A "tracker.json" of an earlier version is moved in at the first start and
// kept as that day's backup; one that is no state stays where it is and is
// handed out as it is until the first write. The caller serialises every use
// (`stateLock`).
#include <cstdint>
#include <string>
#include <string_view>

#include "state/database.h"
#include "state/state_change.h"
#include "util/result.h"

struct StoredState {
  bool any = false;  // nothing stored yet: the first start
  std::string doc;   // the whole document
  int64_t stamp = 0;
};

struct Applied {
  bool stale = false;  // made on another stamp than the stored one: nothing written
  int64_t stamp = 0;   // the stored stamp after the change
};

class StateDb {
 public:
  // Opens the database and, when it holds no state yet, moves "tracker.json"
  // in; `today` is the local day. A file that is no database, or one damaged
  // past reading, is kept aside as "tracker.db.unreadable-<today>" and a new
  // one begins (said in the text returned). The error's text or "".
  std::string open(const std::string& dataDir, const std::string& today);
  // The same unless it is open already: a start that couldn't open it is
  // tried again at each request.
  std::string ensureOpen(const std::string& dataDir, const std::string& today) {
    return db_.isOpen() ? "" : open(dataDir, today);
  }

  Result<StoredState> read();
  // Replaces the whole state by the document (one that passed acceptableState).
  Result<int64_t> storeWhole(std::string_view doc, const std::string& today);
  Result<Applied> apply(const StateChange& change, const std::string& today);
  // Whether a fallen character of this id is stored.
  bool holdsGrave(const std::string& id);
  // The stored state's entity tag, quoted: its stamp and a hash of the text
  // around its records. A stamp alone names no state for good: a database
  // begun again, or a backup put back by hand, counts again through stamps
  // it had, while the page stamps the rest with the time of every change.
  // "" when nothing is stored.
  Result<std::string> tag();

 private:
  struct Row {
    bool any = false;
    int64_t stamp = 0;
    std::string head, tail, written;
    bool listed = false;
  };
  Result<Row> row();
  std::string writeRow(const Row& r);
  std::string moveInOldFile(const std::string& today);
  void backUpBefore(const std::string& today);
  std::string commitOrRollBack(std::string err);

  Database db_;
  std::string dataDir_;
};
