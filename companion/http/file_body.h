#pragma once
// A reply body made of literal texts and slices of one open file, produced a
// piece at a time so that a slice is read from the disk only when it is sent.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "http/reply.h"

class ReadOnlyFile;

class FileBody {
 public:
  explicit FileBody(std::shared_ptr<ReadOnlyFile> file) : file_(std::move(file)) {}
  void addText(std::string text);
  void addSlice(uint64_t offset, uint64_t length);
  uint64_t size() const { return size_; }

  // Hands the next bytes from `offset` on (never more than `max`) to `write`;
  // false when the file can't be read there or `write` refuses.
  bool provide(uint64_t offset, uint64_t max, const std::function<bool(const char*, size_t)>& write);

 private:
  struct Piece {
    uint64_t start;  // offset of the piece within the body
    uint64_t length;
    std::string text;       // a literal piece when fileOffset is unset
    int64_t fileOffset = -1;
  };
  std::shared_ptr<ReadOnlyFile> file_;
  std::vector<Piece> pieces_;
  uint64_t size_ = 0;
};

// Answers with `body`, read from its file only as the client takes it, so a
// client that doesn't read holds one piece in memory, not the whole file.
void sendFileBody(Res& res, const std::shared_ptr<FileBody>& body, const std::string& type);

// The whole of an opened file, the same way.
void sendWholeFile(Res& res, std::shared_ptr<ReadOnlyFile> file, const std::string& type);
