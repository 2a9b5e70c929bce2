#pragma once
// Operations return a value and an error text; an empty text means success.
// Error texts travel upward unchanged and end in a reply, a log line or a box.
#include <string>
#include <utility>

template <class T>
struct Result {
  T value{};
  std::string err;
  bool ok() const { return err.empty(); }
  static Result fail(std::string e) { return Result{T{}, std::move(e)}; }
};
