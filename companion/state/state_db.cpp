#include "state/state_db.h"

#include <chrono>
#include <filesystem>

#include "fs/file_stamp.h"
#include "fs/os_error.h"
#include "fs/paths.h"
#include "fs/read_only_file.h"
#include "http/entity_tag.h"
#include "state/state_parts.h"
#include "state/state_store.h"

namespace fs = std::filesystem;

namespace {
// FULL: a change answered "ok" survives a power cut too, at one sync per change.
const char* const kSchema = R"(
PRAGMA journal_mode=WAL;
PRAGMA synchronous=FULL;
CREATE TABLE IF NOT EXISTS state(
  one INTEGER PRIMARY KEY CHECK (one = 1),
  stamp INTEGER NOT NULL,
  head TEXT NOT NULL,
  tail TEXT,
  written TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS records(seq INTEGER PRIMARY KEY, id TEXT, body TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS records_id ON records(id);
)";

bool isObjectText(std::string_view s) {
  size_t i = s.find_first_not_of(" \t\r\n");
  return i != std::string_view::npos && s[i] == '{';
}
}  // namespace

std::string StateDb::open(const std::string& dataDir, const std::string& today) {
  dataDir_ = dataDir;
  std::string path = joinPath(dataDir, "tracker.db");
  std::string err = db_.open(path);
  if (err.empty() && !(err = db_.exec(kSchema)).empty()) {
    bool damaged = db_.damaged();
    db_.close();
    if (!damaged) return path + ": " + err;
    // Kept aside whole, and the state starts afresh: the page sends its own
    // copy at once, and the backups stay as they are.
    std::string aside = path + ".unreadable-" + today;
    std::error_code ec;
    for (const char* part : {"", "-wal", "-shm"})
      if (isFile(path + part)) fs::rename(toPath(path + part), toPath(aside + part), ec);
    if (ec) return path + ": " + err;
    if ((err = db_.open(path)).empty() && !(err = db_.exec(kSchema)).empty()) db_.close();
    if (!err.empty()) return path + ": " + err;
    std::string moved = moveInOldFile(today);
    return path + " could not be read, kept as " + aside + (moved.empty() ? "" : "; " + moved);
  }
  if (!err.empty()) return err;
  return moveInOldFile(today);
}

Result<StateDb::Row> StateDb::row() {
  Statement st;
  if (std::string err = db_.prepare("SELECT stamp, head, tail, written FROM state WHERE one = 1", st); !err.empty())
    return Result<Row>::fail(err);
  Row r;
  std::string err;
  if (st.step(err)) {
    r.any = true;
    r.stamp = st.integer(0);
    r.head = st.text(1);
    r.listed = !st.isNull(2);
    r.tail = st.text(2);
    r.written = st.text(3);
  }
  if (!err.empty()) return Result<Row>::fail(err);
  return {std::move(r), ""};
}

std::string StateDb::writeRow(const Row& r) {
  Statement st;
  if (std::string err = db_.prepare("INSERT OR REPLACE INTO state(one, stamp, head, tail, written) VALUES(1, ?1, ?2, ?3, ?4)", st);
      !err.empty())
    return err;
  st.bind(1, r.stamp);
  st.bind(2, r.head);
  if (r.listed)
    st.bind(3, r.tail);
  else
    st.bindNull(3);
  st.bind(4, r.written);
  return st.run();
}

std::string StateDb::commitOrRollBack(std::string err) {
  if (err.empty()) err = db_.exec("COMMIT");
  if (!err.empty()) db_.exec("ROLLBACK");
  return err;
}

Result<StoredState> StateDb::read() {
  auto r = row();
  if (!r.ok()) return Result<StoredState>::fail(r.err);
  StoredState out;
  if (!r.value.any) {
    // A "tracker.json" that couldn't move in, not being a state, is handed
    // out as it is: the page keeps it aside before its first save.
    auto old = readWholeFile(joinPath(dataDir_, "tracker.json"));
    if (old.ok()) out = {true, std::move(old.value), 0};
    return {std::move(out), ""};
  }
  out.any = true;
  out.stamp = r.value.stamp;
  if (!r.value.listed) {
    out.doc = std::move(r.value.head);
    return {std::move(out), ""};
  }
  Statement st;
  if (std::string err = db_.prepare("SELECT body FROM records ORDER BY seq", st); !err.empty())
    return Result<StoredState>::fail(err);
  // Joined as the rows come: the document is held once.
  out.doc = std::move(r.value.head);
  std::string err;
  for (bool first = true; st.step(err); first = false) {
    if (!first) out.doc += ',';
    out.doc += st.textView(0);
  }
  if (!err.empty()) return Result<StoredState>::fail(err);
  out.doc += r.value.tail;
  return {std::move(out), ""};
}

Result<int64_t> StateDb::storeWhole(std::string_view doc, const std::string& today) {
  backUpBefore(today);
  if (std::string err = db_.exec("BEGIN IMMEDIATE"); !err.empty()) return Result<int64_t>::fail(err);
  auto r = row();
  std::string err = r.err;
  StateParts parts = splitState(doc);
  Statement insert;
  if (err.empty()) err = db_.exec("DELETE FROM records");
  if (err.empty()) err = db_.prepare("INSERT INTO records(seq, id, body) VALUES(?1, ?2, ?3)", insert);
  for (size_t i = 0; err.empty() && i < parts.records.size(); i++) {
    insert.bind(1, int64_t(i + 1));
    if (std::string id = recordId(parts.records[i]); !id.empty())
      insert.bind(2, id);
    else
      insert.bindNull(2);
    insert.bind(3, parts.records[i]);
    err = insert.run();
  }
  Row next{true, r.value.stamp + 1, std::string(parts.head), std::string(parts.tail), today, parts.listed};
  if (err.empty()) err = writeRow(next);
  if (err = commitOrRollBack(err); !err.empty()) return Result<int64_t>::fail(err);
  return {next.stamp, ""};
}

Result<Applied> StateDb::apply(const StateChange& change, const std::string& today) {
  auto r = row();
  if (!r.ok()) return Result<Applied>::fail(r.err);
  Row next = r.value;
  Applied out{true, r.value.stamp};
  if (change.base != r.value.stamp) return {out, ""};
  if (change.rest) {
    frameAround(*change.rest, next.head, next.tail);
    next.listed = true;
  } else if (!r.value.any) {
    frameAround("{}", next.head, next.tail);
    next.listed = true;
  } else if (!r.value.listed && !change.put.empty()) {
    // A document without a record list gets one only when nothing else
    // there could be meant by "chars"; otherwise the page sends it whole.
    if (!isObjectText(next.head) || memberText(next.head, "chars")) return {out, ""};
    frameAround(next.head, next.head, next.tail);
    next.listed = true;
  }
  backUpBefore(today);
  if (std::string err = db_.exec("BEGIN IMMEDIATE"); !err.empty()) return Result<Applied>::fail(err);
  Statement drop, update, insert;
  std::string err = db_.prepare("DELETE FROM records WHERE id = ?1", drop);
  if (err.empty()) err = db_.prepare("UPDATE records SET body = ?2 WHERE seq = (SELECT min(seq) FROM records WHERE id = ?1)", update);
  if (err.empty())
    err = db_.prepare("INSERT INTO records(seq, id, body) VALUES((SELECT coalesce(max(seq), 0) + 1 FROM records), ?1, ?2)", insert);
  for (size_t i = 0; err.empty() && i < change.remove.size(); i++) {
    drop.bind(1, change.remove[i]);
    err = drop.run();
  }
  for (size_t i = 0; err.empty() && i < change.put.size(); i++) {
    const PutRecord& p = change.put[i];
    update.bind(1, p.id);
    update.bind(2, p.text);
    err = update.run();
    if (err.empty() && db_.changes() == 0) {
      insert.bind(1, p.id);
      insert.bind(2, p.text);
      err = insert.run();
    }
  }
  next.any = true;
  next.stamp = r.value.stamp + 1;
  next.written = today;
  if (err.empty()) err = writeRow(next);
  if (err = commitOrRollBack(err); !err.empty()) return Result<Applied>::fail(err);
  return {{false, next.stamp}, ""};
}

Result<std::string> StateDb::tag() {
  auto r = row();
  if (!r.ok() || !r.value.any) return {"", r.err};
  std::string around = r.value.head;
  around += '\0';
  around += r.value.tail;
  std::string tag = entityTag(around);
  tag.insert(1, std::to_string(r.value.stamp) + "-");
  return {std::move(tag), ""};
}

bool StateDb::holdsGrave(const std::string& id) {
  Statement st;
  if (!db_.prepare("SELECT body FROM records WHERE id = ?1", st).empty()) return false;
  st.bind(1, id);
  std::string err;
  while (st.step(err))
    if (memberText(st.textView(0), "status") == std::optional<std::string_view>("\"fallen\"")) return true;
  return false;
}

void StateDb::backUpBefore(const std::string& today) {
  auto r = row();
  if (!r.ok() || !r.value.any || r.value.written == today) return;
  std::string dir = joinPath(dataDir_, "backups");
  std::string copy = joinPath(dir, "tracker-" + r.value.written + ".db");
  if (isFile(copy)) return;
  std::error_code ec;
  fs::create_directories(toPath(dir), ec);
  // Copied beside, then renamed: a copy cut short never takes a backup's name.
  std::string tmp = copy + ".tmp";
  removeQuietly(tmp);
  Statement st;
  if (db_.prepare("VACUUM INTO ?1", st).empty()) {
    st.bind(1, tmp);
    if (st.run().empty()) fs::rename(toPath(tmp), toPath(copy), ec);
  }
  removeQuietly(tmp);
  pruneBackups(dir, kBackupsKept);
}

std::string StateDb::moveInOldFile(const std::string& today) {
  std::string old = joinPath(dataDir_, "tracker.json");
  if (!isFile(old)) return "";
  auto r = row();
  if (!r.ok()) return r.err;
  if (!r.value.any) {
    auto text = readWholeFile(old);
    if (!text.ok()) return text.err;
    if (!acceptableState(text.value)) return old + ": not a tracker state, left where it is";
    if (auto stored = storeWhole(text.value, today); !stored.ok()) return stored.err;
  }
  // Kept as the backup of the day it was last written.
  auto stamp = fileStamp(old);
  auto when = stamp.ok() ? std::chrono::system_clock::time_point(std::chrono::milliseconds(stamp.value.mtimeMs))
                         : std::chrono::system_clock::now();
  std::string dir = joinPath(dataDir_, "backups");
  std::string kept = joinPath(dir, "tracker-" + localDay(when) + ".json");
  std::error_code ec;
  fs::create_directories(toPath(dir), ec);
  removeQuietly(kept);  // that day's older copy: tracker.json is its last state
  fs::rename(toPath(old), toPath(kept), ec);
  if (ec) return osError("rename", old, ec);
  pruneBackups(dir, kBackupsKept);
  return "";
}
