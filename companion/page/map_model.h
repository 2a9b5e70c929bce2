#pragma once
// The map data in the form the page builds its world model from, cut once
// per fetch out of the two relayed scripts (`/api/gt?f=model`). Parsing the
// data script's outlines costs the page most of its start: hundreds of
// thousands of [x, y] pairs, each an array of its own. Here they become one
// run of doubles the page takes as it is, and everything else stays JSON
// with the values exactly as the scripts give them, so the page builds the
// same model from this form as from the texts. Pure.
//
// The form, every number little-endian:
//   "CKM1"                     4 bytes
//   u32                        n, the length of the JSON that follows
//   n bytes                    JSON: {"from": the sources' stamp, "data": the data
//                              script's values but the outlines, "en": the text
//                              script's, "rings": [[area id, vertex count per ring…]…]}
//   zero bytes                 up to a multiple of 8 from the start
//   f64 × 2 per vertex         x, y of every ring, in the order of "rings";
//                              a coordinate that isn't a number is NaN
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

// The names whose values the page reads from each script.
inline const std::vector<std::string> kMapDataNames = {"maps", "mapAreas", "mapAreaShapes", "mapObjects", "mapTransitions"};
inline const std::vector<std::string> kMapTextNames = {"m_l10n_texts", "m_l10n_texts.en"};

// The values a script assigns to the names (`window.maps = {...}`), as the
// page reads them: of several assignments the last that reads counts, a name
// missing or not followed by a bracketed JSON value is left out, and text
// inside a value read is never taken for an assignment. The values by name,
// objects keeping their members' order. A bracketed value that doesn't parse
// here fails: the page may still read it (it decodes bad UTF-8 and lone
// surrogates, and reads a number past a double's range as infinite), so only
// the page can tell what it holds.
struct ScriptValue {
  std::string name;
  nlohmann::ordered_json value;
};
Result<std::vector<ScriptValue>> scriptValues(std::string_view text, const std::vector<std::string>& names);

// The compact form of the two scripts; `from` names the copies it was cut
// from. Fails with a reason when a value doesn't parse here.
Result<std::string> mapModel(std::string_view data, std::string_view en, const std::string& from);

// Whether a compact form was cut from the copies `from` names.
bool mapModelFrom(std::string_view model, const std::string& from);
