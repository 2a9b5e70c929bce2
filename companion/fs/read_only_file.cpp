#include "fs/read_only_file.h"

#include "fs/os_error.h"

std::string ReadOnlyFile::notRegular(const std::string& path) { return "open " + path + ": not a regular file"; }

std::string ReadOnlyFile::outside(const std::string& path) { return "open " + path + ": leads out of its folder"; }

Result<std::string> readWholeFile(const std::string& path) {
  auto f = ReadOnlyFile::open(path);
  if (!f.ok()) return Result<std::string>::fail(f.err);
  std::string out;
  char buf[64 * 1024];
  for (;;) {
    int64_t got = f.value->readAt(out.size(), buf, sizeof buf);
    if (got < 0) return Result<std::string>::fail(lastOsError("read", path));
    if (got == 0) return {out, ""};
    out.append(buf, size_t(got));
  }
}
