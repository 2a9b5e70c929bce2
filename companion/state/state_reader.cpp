#include "state/state_reader.h"

Result<std::unique_ptr<StateReader>> StateReader::open(const std::string& path) {
  using Out = Result<std::unique_ptr<StateReader>>;
  std::unique_ptr<StateReader> r(new StateReader);
  if (std::string err = r->db_.open(path, true); !err.empty()) return Out::fail(err);
  // One read transaction from here to the last piece: every piece is of one state.
  if (std::string err = r->db_.exec("BEGIN"); !err.empty()) return Out::fail(err);
  Statement row;
  std::string err = r->db_.prepare("SELECT stamp, tail IS NOT NULL FROM state WHERE one = 1", row);
  if (err.empty() && row.step(err)) {
    r->any_ = true;
    r->stamp_ = row.integer(0);
    r->listed_ = row.integer(1) != 0;
  }
  if (err.empty() && r->listed_) err = r->db_.prepare("SELECT seq FROM records ORDER BY seq", r->records_);
  if (!err.empty()) return Out::fail(err);
  return {std::move(r), ""};
}

bool StateReader::advance(std::string& err) {
  offset_ = 0;
  separate_ = false;
  switch (at_) {
    case kStart:
      at_ = kHead;
      err = db_.openBlob("state", "head", 1, text_);
      return err.empty();
    case kHead:
    case kRecords:
      if (listed_ && records_.step(err)) {
        at_ = kRecords;
        separate_ = recordsSent_++ > 0;
        err = db_.openBlob("records", "body", records_.integer(0), text_);
        return err.empty();
      }
      if (!err.empty() || !listed_) break;
      at_ = kTail;
      err = db_.openBlob("state", "tail", 1, text_);
      return err.empty();
    case kTail:
    case kDone:
      break;
  }
  at_ = kDone;
  return false;
}

bool StateReader::next(std::string& piece, std::string& err) {
  if (!any_) return false;
  for (;;) {
    // A record's separator goes before its first piece.
    if (separate_) {
      separate_ = false;
      piece.assign(1, ',');
      return true;
    }
    if (at_ != kStart && offset_ < text_.size()) break;
    if (!advance(err)) return false;
  }
  if (!(err = text_.read(offset_, kPiece, piece)).empty()) return false;
  offset_ += int64_t(piece.size());
  return true;
}
