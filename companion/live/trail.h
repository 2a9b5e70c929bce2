#pragma once
// The diagnostic trail of the location query: what each reading step saw.
// It stops growing at 60 lines; a line is only built while there is room.
#include <cstddef>
#include <string>
#include <vector>

class Trail {
 public:
  static constexpr std::size_t kMax = 60;
  bool full() const { return lines_.size() >= kMax; }
  template <class MakeLine>
  void add(MakeLine makeLine) {
    if (!full()) lines_.push_back(makeLine());
  }
  void clear() { lines_.clear(); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// An error for a trail line: its text, or "<nil>" for none.
inline const char* errText(const std::string& err) { return err.empty() ? "<nil>" : err.c_str(); }
