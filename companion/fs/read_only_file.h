#pragma once
// A regular file opened for reading at any offset. Others may go on writing,
// renaming or deleting it meanwhile: the game must never fail to save because
// the companion is reading. Each system's form is in
// platform/<system>/read_only_file.cpp; the shared part in read_only_file.cpp.
#include <cstdint>
#include <memory>
#include <string>

#include "fs/file_stamp.h"
#include "util/result.h"

class ReadOnlyFile {
 public:
  // Errors carry the system's text; anything but a regular file is refused
  // (a folder, a pipe, a device).
  static Result<std::shared_ptr<ReadOnlyFile>> open(const std::string& path);
  // The same for `path` (links followed, so it holds none) inside the folder
  // `root` (likewise): a link swapped into the path since then is refused,
  // never followed out of the root. Linux opens beneath the root (openat2, or
  // each component without following links); Windows opens by name and checks
  // where the handle really is.
  static Result<std::shared_ptr<ReadOnlyFile>> openBeneath(const std::string& root, const std::string& path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  const FileStamp& stamp() const { return stamp_; }
  // Up to `n` bytes at `offset`: the count read, 0 at the end, -1 on an error.
  int64_t readAt(uint64_t offset, char* buf, size_t n);

 private:
  ReadOnlyFile() = default;
  // Takes an opened file (a descriptor, or a HANDLE on Windows): its stamp,
  // or the error for anything but a regular file.
  static Result<std::shared_ptr<ReadOnlyFile>> adopt(intptr_t os, const std::string& path);
  // The error for anything but a regular file, the same on every system.
  static std::string notRegular(const std::string& path);
  // The error for a path that leads out of its root.
  static std::string outside(const std::string& path);
  void* handle_ = nullptr;  // HANDLE on Windows
  int fd_ = -1;
  FileStamp stamp_;
};

// The whole content of a regular file.
Result<std::string> readWholeFile(const std::string& path);
