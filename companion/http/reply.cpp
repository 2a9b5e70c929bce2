#include "http/reply.h"

namespace {
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}
}  // namespace

std::string jsonText(const Json& v, int indent) {
  // These characters can only stand inside strings, so escaping the whole text is exact.
  std::string s = v.dump(indent, ' ', false, Json::error_handler_t::replace);
  replaceAll(s, "<", "\\u003c");
  replaceAll(s, ">", "\\u003e");
  replaceAll(s, "&", "\\u0026");
  replaceAll(s, "\xE2\x80\xA8", "\\u2028");
  replaceAll(s, "\xE2\x80\xA9", "\\u2029");
  return s;
}

void writeJSON(Res& res, const Json& v) { writeJSONText(res, jsonText(v)); }

void writeJSONText(Res& res, const std::string& json) {
  res.status = 200;
  res.set_content(json + "\n", "application/json");
}

void setHeader(Res& res, const std::string& name, const std::string& value) {
  res.headers.erase(name);
  res.set_header(name, value);
}

void writeError(Res& res, int status, const std::string& msg) {
  res.status = status;
  setHeader(res, "X-Content-Type-Options", "nosniff");
  res.set_content(msg + "\n", "text/plain; charset=utf-8");
}

void writeText(Res& res, const std::string& text) {
  res.status = 200;
  res.set_content(text, "text/plain; charset=utf-8");
}

std::optional<Json> bodyJSON(const Req& req) {
  Json body = Json::parse(req.body, nullptr, false);
  if (body.is_discarded()) return std::nullopt;
  return body;
}
