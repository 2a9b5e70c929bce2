#pragma once
// The companion's log: "cairnkeeper.log" in the data folder, one line per
// message, "YYYY/MM/DD HH:MM:SS message". Discards everything when not open.
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "util/log.h"

class LogFile : public Log {
 public:
  static constexpr std::uintmax_t kRotateAbove = 524288;
  ~LogFile() override;
  // Opens "cairnkeeper.log" in the data folder for appending.
  void open(const std::string& dataDir);
  // Moves an oversized log aside to ".1" and begins a new one. Only a copy
  // that holds the port does this: a second launch must not move the log
  // that the running copy writes.
  void rotate();
  void line(const std::string& msg) override;
  bool isOpen() const { return file_ != nullptr; }

 private:
  std::mutex mu_;
  std::FILE* file_ = nullptr;
  std::string path_;
};

// Moves `path` to `path` + ".1" when it is larger than `limit` bytes.
void rotateLog(const std::string& path, std::uintmax_t limit);
