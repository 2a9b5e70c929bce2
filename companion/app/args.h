#pragma once
#include <string>
#include <vector>

// The command line after the program path.
struct Args {
  std::vector<std::string> list;
  // True when an argument equals the flag, without regard to case.
  bool hasArg(const std::string& flag) const;
  // The rest of the first argument that begins with the prefix (with case), or "".
  std::string argValue(const std::string& prefix) const;
};

// The command line's table, as `--help` prints it.
std::string usageText();

// What the command line asks before anything starts: to run, to print the
// table (`--help`, `-h`), or neither, when an argument is unknown (`bad`
// names it). Nothing may change on the machine in the two latter cases.
struct ArgsCheck {
  enum Kind { run, help, unknown } kind = run;
  std::string bad;
};
ArgsCheck checkArgs(const Args& args);
