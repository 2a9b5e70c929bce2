#pragma once
// The stored state as it stood when opened, handed out a piece at a time on
// a database connection of its own: the WAL journal lets writes go on
// meanwhile, and each piece is read from the database as it is asked for, so
// a client that reads slowly holds neither the state's lock nor more than a
// piece of the document.
#include <cstdint>
#include <memory>
#include <string>

#include "state/database.h"
#include "util/result.h"

class StateReader {
 public:
  // At most this much in one piece.
  static constexpr int64_t kPiece = 64 * 1024;

  // A read of "tracker.db" at `path`, fixed at this moment.
  static Result<std::unique_ptr<StateReader>> open(const std::string& path);

  bool any() const { return any_; }  // false: nothing stored yet
  int64_t stamp() const { return stamp_; }
  // The next piece of the document (the text before the records, the
  // records with their separators, the text after them) into `piece`; false
  // at the end, or on a failure, whose text is then in `err`.
  bool next(std::string& piece, std::string& err);

 private:
  // Opens the next text to hand out; false when none is left.
  bool advance(std::string& err);

  Database db_;
  Statement records_;
  Blob text_;
  int64_t offset_ = 0;
  bool any_ = false, listed_ = false, separate_ = false;
  int64_t stamp_ = 0;
  enum { kStart, kHead, kRecords, kTail, kDone } at_ = kStart;
  int recordsSent_ = 0;
};
