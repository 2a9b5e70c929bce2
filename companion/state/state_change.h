#pragma once
// A change to the stored state, as the page sends it to /api/state/change:
//   {"base": <stamp>, "put": [<record>, ...], "remove": ["<id>", ...], "rest": {...}}
// `base` is the stamp of the state the change was made on; the records put
// are whole character records, each with its text "id"; `rest`, when the
// other fields changed, is the state without "chars". Pure.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

struct PutRecord {
  std::string id;
  std::string text;  // as sent
};

struct StateChange {
  int64_t base = 0;
  std::vector<PutRecord> put;
  std::vector<std::string> remove;
  std::optional<std::string> rest;  // as sent
};

// A record id: a text of 1 to 64 bytes (the page makes 8 base-36 digits).
inline constexpr size_t kRecordIdMax = 64;

// The change, or "bad data" for anything else: not one JSON object, no
// whole-number base of 0 or more, a record that is not an object with a
// fitting id, an id to remove that is not one, a rest that is not an object
// or holds "chars", or members of other names.
Result<StateChange> parseChange(std::string_view body);
