#pragma once
// The route table: exact paths, "/" catching every other path, and redirects
// of paths that are not in clean form.
#include <functional>
#include <map>
#include <string>

#include "http/reply.h"

struct App;

using Handler = std::function<void(const Req&, Res&)>;

class Router {
 public:
  void add(const std::string& path, Handler h) { rows_[path] = std::move(h); }
  void dispatch(const Req& req, Res& res) const;

 private:
  std::map<std::string, Handler> rows_;
};

Router routes(App& app);

// Lexical clean of a slash path: collapses "//", resolves "." and "..",
// keeps a trailing slash; "" becomes "/".
std::string cleanPath(const std::string& p);
