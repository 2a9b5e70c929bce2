#include "http/router.h"

#include <vector>

#include "http/handlers.h"

std::string cleanPath(const std::string& p) {
  if (p.empty()) return "/";
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string el = p.substr(i, j - i);
    if (el == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!el.empty() && el != ".") {
      parts.push_back(el);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& el : parts) out += "/" + el;
  if (out.empty()) return "/";
  if (p.back() == '/' || p.ends_with("/.") || p.ends_with("/..")) out += "/";
  return out;
}

void Router::dispatch(const Req& req, Res& res) const {
  std::string clean = cleanPath(req.path);
  if (clean != req.path) {
    // Redirect instead of serving an unclean path raw; the query travels along.
    std::string loc = clean;
    auto q = req.target.find('?');
    if (q != std::string::npos) loc += req.target.substr(q);
    res.status = 301;
    res.set_header("Location", loc);
    res.set_content("<a href=\"" + loc + "\">Moved Permanently</a>.\n\n", "text/html; charset=utf-8");
    return;
  }
  auto it = rows_.find(req.path);
  if (it == rows_.end()) it = rows_.find("/");
  it->second(req, res);
}

Router routes(App& app) {
  Router r;
  auto row = [&](const char* path, void (*h)(App&, const Req&, Res&)) {
    r.add(path, [&app, h](const Req& req, Res& res) { h(app, req, res); });
  };
  row("/api/info", apiInfo);
  row("/api/config", apiConfig);
  row("/api/ls", apiLs);
  row("/api/read", apiRead);
  row("/api/stat", apiStat);
  row("/api/state", apiState);
  row("/api/state/change", apiStateChange);
  row("/api/grave-save", apiGraveSave);
  row("/api/autostart", apiAutostart);
  row("/api/open", apiOpen);
  row("/api/update", apiUpdate);
  row("/api/gt", apiGrimtools);
  row("/api/where", apiWhere);
  row("/api/ping", apiPing);
  row("/api/quit", apiQuit);
  row("/", serveSite);
  return r;
}
