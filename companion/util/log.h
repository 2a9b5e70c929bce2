#pragma once
// Where the companion's parts tell what they did and why something failed,
// one line per message. This one discards everything; the log file
// (app/log_file) keeps them.
#include <string>

class Log {
 public:
  virtual ~Log() = default;
  virtual void line(const std::string&) {}
};
