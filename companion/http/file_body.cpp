#include "http/file_body.h"

#include <algorithm>

#include "fs/read_only_file.h"

namespace {
constexpr uint64_t kChunk = 64 * 1024;
}

void FileBody::addText(std::string text) {
  if (text.empty()) return;
  uint64_t n = text.size();
  pieces_.push_back({size_, n, std::move(text)});
  size_ += n;
}

void FileBody::addSlice(uint64_t offset, uint64_t length) {
  if (length == 0) return;
  pieces_.push_back({size_, length, {}, int64_t(offset)});
  size_ += length;
}

bool FileBody::provide(uint64_t offset, uint64_t max, const std::function<bool(const char*, size_t)>& write) {
  auto it = std::upper_bound(pieces_.begin(), pieces_.end(), offset,
                             [](uint64_t off, const Piece& p) { return off < p.start; });
  if (it == pieces_.begin()) return false;
  const Piece& p = *--it;
  uint64_t within = offset - p.start;
  if (within >= p.length) return false;
  uint64_t n = std::min({p.length - within, max, kChunk});
  if (p.fileOffset < 0) return write(p.text.data() + within, size_t(n));
  std::string buf(size_t(n), '\0');
  int64_t got = file_->readAt(uint64_t(p.fileOffset) + within, buf.data(), buf.size());
  // A file that shrank since it was measured ends the reply early.
  if (got <= 0) return false;
  return write(buf.data(), size_t(got));
}

void sendFileBody(Res& res, const std::shared_ptr<FileBody>& body, const std::string& type) {
  if (body->size() == 0) return res.set_content("", type);
  res.set_content_provider(size_t(body->size()), type, [body](size_t offset, size_t length, httplib::DataSink& sink) {
    return body->provide(offset, length, [&](const char* d, size_t n) { return sink.write(d, n); });
  });
}

void sendWholeFile(Res& res, std::shared_ptr<ReadOnlyFile> file, const std::string& type) {
  uint64_t size = file->stamp().size;
  auto body = std::make_shared<FileBody>(std::move(file));
  body->addSlice(0, size);
  sendFileBody(res, body, type);
}
