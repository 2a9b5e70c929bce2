#pragma once
// The stored state as it stood when opened, handed out a piece at a time on
// a database connection of its own: the WAL journal lets writes go on
// meanwhile, so a client that reads slowly holds neither the state's lock nor
// a copy of the whole document.
#include <cstdint>
#include <memory>
#include <string>

#include "state/database.h"
#include "util/result.h"

class StateReader {
 public:
  // A read of "tracker.db" at `path`, fixed at this moment.
  static Result<std::unique_ptr<StateReader>> open(const std::string& path);

  bool any() const { return any_; }  // false: nothing stored yet
  int64_t stamp() const { return stamp_; }
  // The next piece of the document (the text before the records, each record
  // with its separator, the text after them) into `piece`; false at the end,
  // or on a failure, whose text is then in `err`.
  bool next(std::string& piece, std::string& err);

 private:
  Database db_;
  Statement records_;
  std::string head_, tail_;
  bool any_ = false, listed_ = false;
  int64_t stamp_ = 0;
  enum { kHead, kRecords, kTail, kDone } at_ = kHead;
  bool first_ = true;
};
