#pragma once
// The answer of the location query and its JSON forms.
#include <array>
#include <string>
#include <vector>

struct Where {
  bool OK = false;
  std::string Region{};
  std::array<float, 3> Pos{};  // as the game stores them
  std::string Error{};
  std::string Detail{};
};

struct WhereDebug {
  std::string layout;  // layoutText of the attached process
  std::vector<std::string> trail;
  Where where;
};

// The shortest decimal that reads back as the same 32-bit float; exponent
// notation only below 1e-6 or from 1e21 up in magnitude.
std::string float32Text(float f);
// {"ok","region","pos","error","detail"} in that order; empty texts left out.
std::string whereJSON(const Where& w);
// {"layout","trail","where"}.
std::string debugJSON(const WhereDebug& d);
