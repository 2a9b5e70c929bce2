#include <charconv>
#include <cmath>
#include <cstdlib>

#include "http/reply.h"
#include "live/where.h"

namespace {
// Bytes that are not UTF-8 become U+FFFD; <, > and & are escaped.
std::string jsonString(const std::string& s) { return jsonText(Json(s)); }
}  // namespace

std::string float32Text(float f) {
  // The shortest digits come from the scientific form; laid out in plain
  // notation they must not pick up the exact binary value's further digits.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);
  std::string sci(buf, r.ptr);
  float a = std::fabs(f);
  if (a != 0 && (a < 1e-6f || a >= 1e21f)) {
    auto e = sci.find("e-0");  // one exponent digit where one will do: 1e-07 -> 1e-7
    if (e != std::string::npos) sci.erase(e + 2, 1);
    return sci;
  }
  bool negative = sci[0] == '-';
  auto e = sci.find('e');
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < e; i++)
    if (sci[i] != '.') digits += sci[i];
  long point = std::strtol(sci.c_str() + e + 1, nullptr, 10) + 1;  // digits before the decimal point
  std::string out;
  if (point <= 0)
    out = "0." + std::string(std::size_t(-point), '0') + digits;
  else if (std::size_t(point) >= digits.size())
    out = digits + std::string(std::size_t(point) - digits.size(), '0');
  else
    out = digits.substr(0, std::size_t(point)) + "." + digits.substr(std::size_t(point));
  return negative ? "-" + out : out;
}

std::string whereJSON(const Where& w) {
  std::string s = w.OK ? "{\"ok\":true" : "{\"ok\":false";
  if (!w.Region.empty()) s += ",\"region\":" + jsonString(w.Region);
  s += ",\"pos\":[" + float32Text(w.Pos[0]) + "," + float32Text(w.Pos[1]) + "," + float32Text(w.Pos[2]) + "]";
  if (!w.Error.empty()) s += ",\"error\":" + jsonString(w.Error);
  if (!w.Detail.empty()) s += ",\"detail\":" + jsonString(w.Detail);
  return s + "}";
}

std::string debugJSON(const WhereDebug& d) {
  return "{\"layout\":" + jsonString(d.layout) + ",\"trail\":" + jsonText(Json(d.trail)) +
         ",\"where\":" + whereJSON(d.where) + "}";
}
