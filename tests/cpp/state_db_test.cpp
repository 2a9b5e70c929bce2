// The tracker state in its database: cut into records and joined again byte
// for byte, changes on a stamp, the move-in of an older version's file, the
// daily backups, and a writer killed at any moment.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "state/kept_backups.h"
#include "state/state_change.h"
#include "state/state_db.h"
#include "state/state_parts.h"
#include "state/state_reader.h"
#include "state/state_store.h"
#include "temp_dir.h"
#include "util/text.h"

namespace fs = std::filesystem;

namespace {
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string day(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "2024-%02d-%02d", 1 + i / 28, 1 + i % 28);
  return buf;
}

// A state as the page writes it (JSON.stringify: compact, "chars" first),
// with texts that hold the characters a scanner could trip on.
const std::string kPageState =
    R"({"chars":[{"id":"k3j9x0qa","name":"Ærin \"the\" [Bold]","cls":"Soldier, {Demo}","level":94,"status":"alive",)"
    R"("created":1735000000000,"done":{"normal":{"12":1735000001000},"elite":{},"ultimate":{}},"bonus":0,)"
    R"("snap":{"gear":[null,{"n":"\\x"}],"d":1.5e-7}},{"id":"z1","name":"Grave\u2028","status":"fallen","cause":"}],"}],)"
    R"("active":"k3j9x0qa","diff":"elite","exp":{"AoM":true,"FG":false,"FoA":true},"hideDone":false,"fightOnly":false,)"
    R"("spoilers":false,"sel":null,"open":{"g1":false},"removedGraves":["a/b#fallen-1"],"savedAt":1735000009999})";

StateChange change(int64_t base, std::vector<PutRecord> put = {}, std::vector<std::string> remove = {},
                   std::optional<std::string> rest = std::nullopt) {
  return {base, std::move(put), std::move(remove), std::move(rest)};
}
}  // namespace

TEST(StateParts, SplitAndJoinedAgainByteForByte) {
  struct {
    const char* doc;
    std::vector<std::string> ids;  // one per record; "" without a text id
    bool listed;
  } cases[] = {
      {kPageState.c_str(), {"k3j9x0qa", "z1"}, true},
      {"{}", {}, false},
      {" {\"chars\": [ ] } ", {}, true},
      {"{\"a\":1,\"chars\" : [ {\"id\":\"x\"} ,\n {\"id\":5}, null ,[1] ]\n,\"b\":\"]\"}", {"x", "", "", ""}, true},
      {"{\"chars\":5}", {}, false},
      {"[1,2]", {}, false},
      // Of repeated members the last counts, as in the page's parser.
      {"{\"chars\":[{\"id\":\"old\"}],\"ch\\u0061rs\":[{\"id\":\"new\"}]}", {"new"}, true},
  };
  for (auto& c : cases) {
    StateParts p = splitState(c.doc);
    EXPECT_EQ(p.listed, c.listed) << c.doc;
    std::vector<std::string> ids;
    for (auto& r : p.records) ids.push_back(recordId(r));
    EXPECT_EQ(ids, c.ids) << c.doc;
    std::string joined(p.head);
    for (size_t i = 0; i < p.records.size(); i++) (joined += i ? "," : "") += p.records[i];
    EXPECT_EQ(joined + std::string(p.tail), c.doc);
  }
}

TEST(StateChangeBody, WhatIsTakenAndWhatIsRefused) {
  auto c = parseChange(R"({"base":3,"put":[ {"id":"a","x":[1, 2]} ],"remove":["b"],"rest":{"diff":"elite"}})");
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c.value.base, 3);
  ASSERT_EQ(c.value.put.size(), 1u);
  EXPECT_EQ(c.value.put[0].id, "a");
  EXPECT_EQ(c.value.put[0].text, R"({"id":"a","x":[1, 2]})");
  EXPECT_EQ(c.value.remove, std::vector<std::string>{"b"});
  EXPECT_EQ(c.value.rest, std::optional<std::string>(R"({"diff":"elite"})"));

  for (const char* bad : {"", "[]", "{}", R"({"base":-1})", R"({"base":1.5})", R"({"base":"1"})",
                          R"({"base":0,"put":{}})", R"({"base":0,"put":[{"name":"no id"}]})",
                          R"({"base":0,"put":[{"id":""}]})", R"({"base":0,"put":[{"id":7}]})", R"({"base":0,"put":[[]]})",
                          R"({"base":0,"remove":"a"})", R"({"base":0,"remove":[1]})", R"({"base":0,"rest":[]})",
                          R"({"base":0,"rest":{"chars":[]}})", R"({"base":0,"other":1})", R"({"base":0} {})"}) {
    EXPECT_FALSE(parseChange(bad).ok()) << bad;
  }
  std::string longId(kRecordIdMax + 1, 'a');
  EXPECT_FALSE(parseChange(R"({"base":0,"put":[{"id":")" + longId + "\"}]}").ok());
  EXPECT_TRUE(parseChange(R"({"base":0,"put":[{"id":")" + longId.substr(1) + "\"}]}").ok());
}

TEST(StateDb, WholeStatesAndChangesOnTheirStamps) {
  TempDir data;
  StateDb db;
  ASSERT_EQ(db.open(data.str(), day(0)), "");
  auto first = db.read();
  ASSERT_TRUE(first.ok());
  EXPECT_FALSE(first.value.any);

  // A first change on nothing makes the page's form.
  auto a = db.apply(change(0, {{"a", R"({"id":"a","n":1})"}}), day(0));
  ASSERT_TRUE(a.ok()) << a.err;
  EXPECT_EQ(a.value.stamp, 1);
  EXPECT_EQ(db.read().value.doc, R"({"chars":[{"id":"a","n":1}]})");

  auto whole = db.storeWhole(kPageState, day(0));
  ASSERT_TRUE(whole.ok()) << whole.err;
  EXPECT_EQ(whole.value, 2);
  EXPECT_EQ(db.read().value.doc, kPageState);

  // Put in place, a new one at the end, one removed, the rest replaced.
  auto b = db.apply(change(2, {{"z1", R"({"id":"z1","n":2})"}, {"new", R"({"id":"new"})"}}, {"k3j9x0qa"},
                           R"({"active":"z1","diff":"normal"})"),
                    day(0));
  ASSERT_TRUE(b.ok()) << b.err;
  EXPECT_EQ(b.value.stamp, 3);
  EXPECT_EQ(db.read().value.doc, R"({"chars":[{"id":"z1","n":2},{"id":"new"}],"active":"z1","diff":"normal"})");

  // Made on an older stamp: nothing written, the stored stamp told.
  auto stale = db.apply(change(2, {}, {"z1"}), day(0));
  ASSERT_TRUE(stale.ok());
  EXPECT_TRUE(stale.value.stale);
  EXPECT_EQ(stale.value.stamp, 3);
  EXPECT_EQ(db.read().value.stamp, 3);
  EXPECT_NE(db.read().value.doc.find("z1"), std::string::npos);

  // Only records: the rest stays as it was.
  ASSERT_TRUE(db.apply(change(3, {}, {"new", "missing"}), day(0)).ok());
  EXPECT_EQ(db.read().value.doc, R"({"chars":[{"id":"z1","n":2}],"active":"z1","diff":"normal"})");

  // A document without a list gets one first; one whose "chars" is something
  // else is left for the page to send whole.
  ASSERT_TRUE(db.storeWhole(R"( {"diff":"elite"} )", day(0)).ok());
  ASSERT_FALSE(db.apply(change(5, {{"a", R"({"id":"a"})"}}), day(0)).value.stale);
  EXPECT_EQ(db.read().value.doc, R"({"chars":[{"id":"a"}],"diff":"elite"})");
  ASSERT_TRUE(db.storeWhole(R"({"chars":"none"})", day(0)).ok());
  EXPECT_TRUE(db.apply(change(7, {{"a", R"({"id":"a"})"}}), day(0)).value.stale);
}

// The tag names a state for good: two databases counting through the same
// stamps to states the page stamped at other times tell them apart.
TEST(StateDb, TagsTellStatesOnTheSameStampApart) {
  TempDir one, other;
  StateDb a, b;
  ASSERT_EQ(a.open(one.str(), day(0)), "");
  ASSERT_EQ(b.open(other.str(), day(0)), "");
  EXPECT_EQ(a.tag().value, "");
  ASSERT_TRUE(a.storeWhole(R"({"chars":[{"id":"x"}],"savedAt":1})", day(0)).ok());
  ASSERT_TRUE(b.storeWhole(R"({"chars":[{"id":"x"}],"savedAt":2})", day(0)).ok());
  std::string first = a.tag().value;
  EXPECT_EQ(first.front(), '"');
  EXPECT_EQ(first.rfind("\"1-", 0), 0u) << first;
  EXPECT_NE(first, b.tag().value);
  // Records alone move the stamp, and so the tag.
  ASSERT_TRUE(a.apply(change(1, {{"y", R"({"id":"y"})"}}), day(0)).ok());
  EXPECT_NE(a.tag().value, first);
}

// Read a piece at a time while writes go on: the state as it was when the read began.
TEST(StateReader, OneStateWhateverIsWrittenMeanwhile) {
  TempDir data;
  StateDb db;
  ASSERT_EQ(db.open(data.str(), day(0)), "");
  std::string path = (data.path() / "tracker.db").string();
  auto all = [](StateReader& r) {
    std::string doc, piece, err;
    while (r.next(piece, err)) doc += piece;
    EXPECT_EQ(err, "");
    return doc;
  };
  auto none = StateReader::open(path);
  ASSERT_TRUE(none.ok()) << none.err;
  EXPECT_FALSE(none.value->any());

  ASSERT_TRUE(db.storeWhole(kPageState, day(0)).ok());
  auto reader = StateReader::open(path);
  ASSERT_TRUE(reader.ok()) << reader.err;
  std::string piece, err;
  ASSERT_TRUE(reader.value->next(piece, err));  // begun
  std::string doc = piece;
  ASSERT_TRUE(db.apply(change(1, {}, {"z1"}), day(0)).ok());
  ASSERT_TRUE(db.storeWhole("{\"other\":1}", day(0)).ok());
  doc += all(*reader.value);
  EXPECT_EQ(doc, kPageState);
  EXPECT_EQ(reader.value->stamp(), 1);

  auto later = StateReader::open(path);
  ASSERT_TRUE(later.ok());
  EXPECT_EQ(all(*later.value), "{\"other\":1}");
  EXPECT_EQ(later.value->stamp(), 3);
  // Long texts in pieces of at most kPiece.
  std::string big = "{\"chars\":[{\"id\":\"a\",\"pad\":\"" + std::string(3 * StateReader::kPiece, 'p') +
                    "\"},{\"id\":\"b\"}],\"rest\":\"" + std::string(StateReader::kPiece + 1, 'r') + "\"}";
  ASSERT_TRUE(db.storeWhole(big, day(0)).ok());
  auto pieces = StateReader::open(path);
  ASSERT_TRUE(pieces.ok());
  std::string got;
  size_t most = 0;
  for (std::string piece, err; pieces.value->next(piece, err);) {
    most = std::max(most, piece.size());
    got += piece;
  }
  EXPECT_EQ(got, big);
  EXPECT_EQ(most, size_t(StateReader::kPiece));
}

TEST(StateDb, AnOlderVersionsFileMovesInOnceAndStaysAsABackup) {
  TempDir data;
  data.write("tracker.json", kPageState);
  // Last written on a day of its own: the backup is named for it.
  auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 40);
  fs::last_write_time(data.path() / "tracker.json", when);
  std::string fileDay = localDay(std::chrono::time_point_cast<std::chrono::system_clock::duration>(fs::file_time_type::clock::to_sys(when)));
  {
    StateDb db;
    ASSERT_EQ(db.open(data.str(), day(0)), "");
    EXPECT_EQ(db.read().value.doc, kPageState);
    EXPECT_FALSE(fs::exists(data.path() / "tracker.json"));
    EXPECT_EQ(slurp(data.path() / "backups" / ("tracker-" + fileDay + ".json")), kPageState);
    ASSERT_TRUE(db.apply(change(1, {}, {"z1"}), day(0)).ok());
  }
  // A file that turns up again beside a stored state is kept, not moved in.
  data.write("tracker.json", "{\"stale\":true}");
  StateDb again;
  ASSERT_EQ(again.open(data.str(), day(0)), "");
  EXPECT_EQ(again.read().value.stamp, 2);
  EXPECT_EQ(again.read().value.doc.find("z1"), std::string::npos);
  EXPECT_FALSE(fs::exists(data.path() / "tracker.json"));

  // A file that is no state stays where it is, the error says so, and it is
  // handed out as it is until the first write.
  TempDir other;
  other.write("tracker.json", "{not json");
  StateDb broken;
  EXPECT_NE(broken.open(other.str(), day(0)).find("not a tracker state"), std::string::npos);
  EXPECT_EQ(slurp(other.path() / "tracker.json"), "{not json");
  EXPECT_EQ(broken.read().value.doc, "{not json");
  ASSERT_TRUE(broken.storeWhole("{}", day(0)).ok());
  EXPECT_EQ(broken.read().value.doc, "{}");
}

TEST(StateDb, AFileThatIsNoDatabaseIsKeptAsideAndTheStateStartsAfresh) {
  TempDir data;
  const std::string junk(8192, 'j');
  data.write("tracker.db", junk);
  StateDb db;
  EXPECT_NE(db.open(data.str(), day(3)).find("kept as"), std::string::npos);
  EXPECT_EQ(slurp(data.path() / ("tracker.db.unreadable-" + day(3))), junk);
  EXPECT_FALSE(db.read().value.any);
  ASSERT_TRUE(db.storeWhole("{}", day(3)).ok());
  EXPECT_EQ(db.read().value.doc, "{}");
}

TEST(StateDb, EachDaysLastStateBackedUpThirtyKeptWithTheOlderFiles) {
  TempDir data;
  data.write("backups/tracker-2023-12-31.json", "old");
  data.write("backups/tracker-zzz", "stray");
  StateDb db;
  ASSERT_EQ(db.open(data.str(), day(0)), "");
  for (int i = 0; i < 31; i++) {
    ASSERT_TRUE(db.storeWhole("{\"day\":" + std::to_string(i) + ",\"n\":1}", day(i)).ok());
    ASSERT_TRUE(db.storeWhole("{\"day\":" + std::to_string(i) + ",\"n\":2}", day(i)).ok());
  }
  auto kept = names(data.path() / "backups");
  // Days 0 to 29 were backed up as day 30 began; with the stray, the oldest two go.
  EXPECT_EQ(kept.size(), 30u);
  EXPECT_TRUE(kept.count("tracker-zzz"));
  EXPECT_FALSE(kept.count("tracker-2023-12-31.json"));
  EXPECT_FALSE(kept.count("tracker-" + day(0) + ".db"));
  EXPECT_TRUE(kept.count("tracker-" + day(1) + ".db"));
  EXPECT_FALSE(kept.count("tracker-" + day(30) + ".db"));

  // A backup is a database of its own, holding its day's last state.
  TempDir restored;
  fs::copy_file(data.path() / "backups" / ("tracker-" + day(12) + ".db"), restored.path() / "tracker.db");
  StateDb copy;
  ASSERT_EQ(copy.open(restored.str(), day(40)), "");
  EXPECT_EQ(copy.read().value.doc, "{\"day\":12,\"n\":2}");

  // Listed newest first, the stray left out; read where it lies, it is left as it was.
  auto listed = keptBackups(data.str());
  ASSERT_EQ(listed.size(), 29u);
  EXPECT_EQ(listed.front().name, "tracker-" + day(29) + ".db");
  EXPECT_EQ(listed.back().day, day(1));
  auto reader = StateReader::open((data.path() / "backups" / ("tracker-" + day(5) + ".db")).string());
  ASSERT_TRUE(reader.ok()) << reader.err;
  std::string doc, piece, err;
  while (reader.value->next(piece, err)) doc += piece;
  EXPECT_EQ(doc, "{\"day\":5,\"n\":2}");
  reader.value.reset();
  EXPECT_EQ(names(data.path() / "backups"), kept);
}

TEST(KeptBackups, OnlyADaysFileNameIsABackup) {
  for (auto name : {"tracker-2024-03-09.db", "tracker-2024-03-09.json"}) EXPECT_TRUE(backupNameOk(name)) << name;
  for (auto name : {"", "tracker-zzz", "tracker-2024-03-09.db.tmp", "../tracker-2024-03-09.db", "tracker.db",
                    "tracker-2024-3-9.db", "tracker-2024-03-09.db/..", "x/tracker-2024-03-09.json"})
    EXPECT_FALSE(backupNameOk(name)) << name;
}

// A writer killed at any moment of its writes leaves the state of its last
// finished change, or of the one it was making when that had committed. Where
// in a write the kill lands varies from round to round; whatever the moment,
// the same must hold.
TEST(StateDb, AWriterKilledMidWriteLeavesTheLastWholeChange) {
  TempDir data;
  const std::string pad(40000, 'p');
  auto recordsOf = [&](int64_t n) {
    std::vector<PutRecord> out;
    for (int i = 0; i < 40; i++) {
      std::string id = format("r%d", i);
      out.push_back({id, format("{\"id\":\"%s\",\"n\":%lld,\"pad\":\"%s\"}", id.c_str(), static_cast<long long>(n), pad.c_str())});
    }
    return out;
  };
  auto docOf = [&](int64_t n) {
    std::string doc = "{\"chars\":[";
    for (auto& r : recordsOf(n)) {
      if (doc.back() != '[') doc += ',';
      doc += r.text;
    }
    return doc + "]}";
  };
  std::mt19937 random(7);
  for (int round = 0; round < 16; round++) {
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(acks[0]);
      StateDb db;
      if (!db.open(data.str(), day(0)).empty()) _exit(2);
      for (int64_t stamp = db.read().value.stamp;; stamp++) {
        // Whole states and changes in turn, as old and new pages send them.
        bool ok = stamp % 2 ? db.apply(change(stamp, recordsOf(stamp + 1)), day(0)).ok()
                            : db.storeWhole(docOf(stamp + 1), day(0)).ok();
        if (!ok) _exit(3);
        int64_t now = stamp + 1;
        if (write(acks[1], &now, sizeof now) != sizeof now) _exit(4);
      }
    }
    close(acks[1]);
    int64_t last = 0;
    for (int i = 0; i < 2; i++) ASSERT_EQ(read(acks[0], &last, sizeof last), ssize_t(sizeof last));
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 20000);
    while (std::chrono::steady_clock::now() < until) {
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
    // The last change it finished, among those it told of before the kill.
    while (read(acks[0], &last, sizeof last) == ssize_t(sizeof last)) {
    }
    close(acks[0]);

    StateDb db;
    ASSERT_EQ(db.open(data.str(), day(0)), "");
    auto got = db.read();
    ASSERT_TRUE(got.ok()) << got.err;
    EXPECT_TRUE(got.value.stamp == last || got.value.stamp == last + 1) << got.value.stamp << " after " << last;
    EXPECT_TRUE(got.value.doc == docOf(got.value.stamp)) << "round " << round << ": not the state of stamp " << got.value.stamp;
  }
}
