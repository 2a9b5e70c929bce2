#include "state/state_reader.h"

Result<std::unique_ptr<StateReader>> StateReader::open(const std::string& path) {
  using Out = Result<std::unique_ptr<StateReader>>;
  std::unique_ptr<StateReader> r(new StateReader);
  if (std::string err = r->db_.open(path, true); !err.empty()) return Out::fail(err);
  // One read transaction from here to the last piece: every piece is of one state.
  if (std::string err = r->db_.exec("BEGIN"); !err.empty()) return Out::fail(err);
  Statement row;
  std::string err = r->db_.prepare("SELECT stamp, head, tail FROM state WHERE one = 1", row);
  if (err.empty() && row.step(err)) {
    r->any_ = true;
    r->stamp_ = row.integer(0);
    r->head_ = row.text(1);
    r->listed_ = !row.isNull(2);
    r->tail_ = row.text(2);
  }
  if (err.empty() && r->listed_) err = r->db_.prepare("SELECT body FROM records ORDER BY seq", r->records_);
  if (!err.empty()) return Out::fail(err);
  return {std::move(r), ""};
}

bool StateReader::next(std::string& piece, std::string& err) {
  switch (at_) {
    case kHead:
      piece = std::move(head_);
      at_ = listed_ ? kRecords : kDone;
      return any_;
    case kRecords:
      if (records_.step(err)) {
        std::string_view text = records_.textView(0);
        piece.assign(first_ ? 0 : 1, ',');
        piece.append(text.data(), text.size());
        first_ = false;
        return true;
      }
      if (!err.empty()) return false;
      at_ = kTail;
      [[fallthrough]];
    case kTail:
      piece = std::move(tail_);
      at_ = kDone;
      return true;
    case kDone:
      break;
  }
  return false;
}
