#include "core/app.h"
#include "core/handlers.h"
#include "core/site_blob.h"

namespace {
std::string contentType(std::string_view name) {
  auto dot = name.rfind('.');
  std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (ext == "html") return "text/html; charset=utf-8";
  if (ext == "webp") return "image/webp";
  if (ext == "png") return "image/png";
  return "application/octet-stream";
}
}  // namespace

void serveSite(App&, const Req& req, Res& res) {
  std::string name = req.path.substr(1);
  if (name.empty()) name = "index.html";
  for (const auto& f : siteFiles()) {
    if (f.name == name) {
      res.status = 200;
      res.set_content(reinterpret_cast<const char*>(f.data), f.size, contentType(name).c_str());
      return;
    }
  }
  writeError(res, 404, "404 page not found");
}
