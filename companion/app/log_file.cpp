#include "app/log_file.h"

#include <ctime>
#include <filesystem>

#include "fs/paths.h"
#include "platform/local_time.h"

namespace fs = std::filesystem;

void rotateLog(const std::string& path, std::uintmax_t limit) {
  std::error_code ec;
  auto p = toPath(path);
  auto size = fs::file_size(p, ec);
  if (ec || size <= limit) return;
  fs::rename(p, toPath(path + ".1"), ec);
}

LogFile::~LogFile() {
  if (file_) std::fclose(file_);
}

void LogFile::open(const std::string& dataDir) {
  std::lock_guard lock(mu_);
  path_ = joinPath(dataDir, "cairnkeeper.log");
  file_ = openAppend(path_);
}

void LogFile::rotate() {
  std::lock_guard lock(mu_);
  if (path_.empty()) return;
  // Closed first: an open file can't be renamed everywhere.
  if (file_) std::fclose(file_);
  rotateLog(path_, kRotateAbove);
  file_ = openAppend(path_);
}

void LogFile::line(const std::string& msg) {
  std::lock_guard lock(mu_);
  if (!file_) return;
  std::tm tm = platform::localTime(std::time(nullptr));
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &tm);
  std::string out = stamp + msg;
  if (out.empty() || out.back() != '\n') out += '\n';
  std::fwrite(out.data(), 1, out.size(), file_);
  std::fflush(file_);
}
