#pragma once
// The reply forms every handler uses.
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

using Req = httplib::Request;
using Res = httplib::Response;
using Json = nlohmann::json;

// Sets a header, replacing any earlier value of it.
void setHeader(Res& res, const std::string& name, const std::string& value);
// JSON text with <, >, &, U+2028 and U+2029 escaped; members in key order.
std::string jsonText(const Json& v, int indent = -1);
// Status 200, "application/json", the value and one line feed.
void writeJSON(Res& res, const Json& v);
// The same for a value already written as JSON text.
void writeJSONText(Res& res, const std::string& json);
// An error: status, plain text, nosniff, the message and one line feed.
void writeError(Res& res, int status, const std::string& msg);
// A plain success ("ok", "bye"): status 200, plain text, no line feed.
void writeText(Res& res, const std::string& text);
// The request body as one JSON value; nothing when it holds none, or holds
// more than one value or anything but white space after it.
std::optional<Json> bodyJSON(const Req& req);
