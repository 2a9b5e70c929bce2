// /api/read: a file's bytes under a root, with HTTP byte ranges, streamed
// from the disk piece by piece.
#include <random>

#include "http/byte_ranges.h"
#include "http/file_body.h"
#include "fs/read_only_file.h"
#include "files/api.h"
#include "files/readable.h"
#include "files/resolve.h"
#include "util/text.h"

namespace {
constexpr const char* kOctets = "application/octet-stream";

std::string newBoundary() {
  std::random_device rd;
  std::string b;
  for (int i = 0; i < 4; i++) b += format("%08x", unsigned(rd()));
  return b;
}

}  // namespace

void apiRead(FilesContext& ctx, const Req& req, Res& res) {
  auto located = locateRequest(ctx.roots, req, res);
  auto path = located.ok() ? readablePath(located.value.path) : Result<std::string>::fail("not allowed");
  if (!path.ok()) return writeError(res, 403, path.err);
  // The path was checked inside the root; opened beneath it, a link swapped
  // in since then can't lead out.
  auto opened = ReadOnlyFile::openBeneath(located.value.root, path.value);
  if (!opened.ok()) return writeError(res, 404, opened.err);
  auto file = opened.value;
  uint64_t size = file->stamp().size;

  setHeader(res, "X-Mtime", std::to_string(file->stamp().mtimeMs));
  setHeader(res, "X-Size", std::to_string(size));
  setHeader(res, "Accept-Ranges", "bytes");

  // No validators are sent, so an If-Range can never match: the whole file.
  RangePlan plan;
  if (req.has_header("Range") && !req.has_header("If-Range")) plan = planRanges(req.get_header_value("Range"), size);

  auto body = std::make_shared<FileBody>(file);
  if (plan.kind == RangePlan::Unsatisfiable) {
    setHeader(res, "Content-Range", "bytes */" + std::to_string(size));
    return writeError(res, 416, "range not satisfiable");
  }
  if (plan.kind == RangePlan::Whole) {
    res.status = 200;
    body->addSlice(0, size);
    return sendFileBody(res, body, kOctets);
  }
  res.status = 206;
  if (plan.ranges.size() == 1) {
    const ByteRange& r = plan.ranges.front();
    setHeader(res, "Content-Range", contentRange(r, size));
    body->addSlice(r.first, r.length());
    return sendFileBody(res, body, kOctets);
  }
  std::string boundary = newBoundary();
  for (size_t i = 0; i < plan.ranges.size(); i++) {
    const ByteRange& r = plan.ranges[i];
    body->addText(std::string(i ? "\r\n" : "") + "--" + boundary + "\r\nContent-Type: " + kOctets +
                  "\r\nContent-Range: " + contentRange(r, size) + "\r\n\r\n");
    body->addSlice(r.first, r.length());
  }
  body->addText("\r\n--" + boundary + "--\r\n");
  sendFileBody(res, body, "multipart/byteranges; boundary=" + boundary);
}
