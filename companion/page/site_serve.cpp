// The page and its images: the downloaded copy first (file by file), then the
// copy built into the program.
#include <map>

#include "fs/path_clean.h"
#include "fs/read_only_file.h"
#include "page/accept_encoding.h"
#include "http/entity_tag.h"
#include "page/site.h"
#include "page/site_blob.h"

namespace {
// Empty for extensions outside the table.
std::string contentType(const std::string& name) {
  static const std::map<std::string, std::string> types = {
      {"html", "text/html; charset=utf-8"}, {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"}, {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"}, {"json", "application/json"},
      {"png", "image/png"}, {"webp", "image/webp"},
      {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},
      {"gif", "image/gif"}, {"svg", "image/svg+xml"},
      {"avif", "image/avif"}, {"woff2", "font/woff2"},
  };
  auto dot = name.rfind('.');
  auto slash = name.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  auto it = types.find(name.substr(dot + 1));
  return it == types.end() ? "" : it->second;
}

const SiteFile* builtIn(const std::string& name) {
  for (const auto& f : siteFiles())
    if (f.name == name) return &f;
  return nullptr;
}

void send(Res& res, std::string bytes, const std::string& type) {
  res.status = 200;
  // Names outside the table are served as plain bytes, never as markup or script.
  res.set_content(std::move(bytes), type.empty() ? "application/octet-stream" : type.c_str());
}

std::string_view viewOf(const SiteFile& f) { return {reinterpret_cast<const char*>(f.data), f.size}; }

// Assets are kept by the browser and asked for again with their tag, so an
// unchanged one costs a 304 and no bytes; the page itself stays no-store (the
// guard's), so a new page is always whole at once. True when the browser's
// copy is still good: the 304 is then the reply.
bool stillKept(const Req& req, Res& res, const std::string& name, std::string_view bytes, bool gzip) {
  if (name == "index.html") return false;
  // The compressed copy is another representation, with a tag of its own.
  std::string tag = entityTag(bytes);
  if (gzip) tag.insert(tag.size() - 1, "-gz");
  setHeader(res, "Cache-Control", "no-cache");
  setHeader(res, "ETag", tag);
  if (!tagMatches(req.get_header_value("If-None-Match"), tag)) return false;
  res.status = 304;
  return true;
}
}  // namespace

void serveSite(SiteCopy& copy, const Req& req, Res& res) {
  // Only the page's own frames may hold it, so no other site can wrap its buttons.
  setHeader(res, "Content-Security-Policy", "frame-ancestors 'self'");
  setHeader(res, "X-Frame-Options", "DENY");
  // The router hands on only clean paths.
  std::string name = req.path.substr(1);
  if (name.empty()) name = "index.html";
  // The compressed copies are variants of their files, not files of their own.
  if (name.find("..") != std::string::npos || name.ends_with(".gz")) return writeError(res, 404, "404 page not found");
  std::string type = contentType(name);

  if (copy.downloaded) {
    auto file = readWholeFile(joinFs(copy.dir, name));
    if (file.ok()) {
      if (stillKept(req, res, name, file.value, false)) return;
      return send(res, std::move(file.value), type);
    }
  }
  const SiteFile* f = builtIn(name);
  if (!f) return writeError(res, 404, "404 page not found");
  // Text files are built in gzip-compressed as well, compressed once at build time.
  if (const SiteFile* gz = builtIn(name + ".gz")) {
    setHeader(res, "Vary", "Accept-Encoding");
    if (acceptsGzip(req.get_header_value("Accept-Encoding"))) {
      setHeader(res, "Content-Encoding", "gzip");
      if (stillKept(req, res, name, viewOf(*gz), true)) return;
      return send(res, std::string(viewOf(*gz)), type);
    }
  }
  if (stillKept(req, res, name, viewOf(*f), false)) return;
  send(res, std::string(viewOf(*f)), type);
}
