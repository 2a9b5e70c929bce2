#pragma once
// The page's state document cut where it is stored by part: one text per
// character record (the members of its top-level list "chars") and the rest
// around them, so that the pieces joined again give the document byte for
// byte. Pure functions over text that has passed `acceptableState`.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The parts are views into the document they were cut from.
struct StateParts {
  // Everything up to and including the list's "[": the whole document when
  // it has no such list (`listed` false).
  std::string_view head;
  // Each record's text as it stands between the list's separators, white
  // space included.
  std::vector<std::string_view> records;
  // From the list's end on: any white space before its "]", the "]" and the rest.
  std::string_view tail;
  bool listed = false;
};

StateParts splitState(std::string_view doc);

// The text of the top-level member `key` of a JSON object text (as sent,
// without the white space around it); nothing when the text is not an
// object or has no such member. Of repeated members the last counts, as in
// the page's own parser.
std::optional<std::string_view> memberText(std::string_view object, std::string_view key);

// The record's "id" when it is a text, else "".
std::string recordId(std::string_view record);

// The top-level values of a JSON array text, each without white space around
// it; nothing when the text is not an array.
std::optional<std::vector<std::string_view>> arrayValues(std::string_view array);

// The head and tail that put a record list first in the object `rest` (a JSON
// object text without "chars"), as the page writes its state.
void frameAround(std::string_view rest, std::string& head, std::string& tail);
