#pragma once
// The route table: one row per endpoint (method, exact path, body rule,
// handler), "/" catching every other path; the first row of the path that
// takes the method is the endpoint. The router, the server's body rule
// and the method check all read it, so an endpoint is written down once.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "http/reply.h"

using Handler = std::function<void(const Req&, Res&)>;

// What an endpoint takes as a request body: the most it reads, and its answer
// to a body that did not arrive whole. A limit of 0 takes none, and a body
// there is refused before it is read.
struct BodyRule {
  size_t limit = 0;
  const char* incomplete = "bad request";
};

// A row for every method, after the path's rows for one method if it has any.
inline constexpr const char* kAnyMethod = "*";

struct Route {
  const char* method;  // "GET" (which answers HEAD as well), "POST", "PUT", "DELETE" or kAnyMethod
  const char* path;
  BodyRule body;
  Handler handler;
};

class Router {
 public:
  explicit Router(std::vector<Route> table) : table_(std::move(table)) {}
  // The body rule of the endpoint that `method` and `path` reach; none when
  // the path doesn't take that method.
  BodyRule bodyRule(const std::string& method, const std::string& path) const;
  // The largest body any endpoint takes.
  size_t largestBody() const;
  // Redirects a path that is not in clean form (the query travels along),
  // answers 405 to a method the path doesn't take, else hands the request to
  // the endpoint's handler.
  void dispatch(const Req& req, Res& res) const;

 private:
  // The rows of `path`, or of "/" when it has none.
  std::vector<const Route*> rowsOf(const std::string& path) const;
  const Route* find(const std::string& method, const std::string& path) const;
  std::vector<Route> table_;
};
