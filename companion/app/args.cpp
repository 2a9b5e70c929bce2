#include "app/args.h"

#include "util/text.h"

bool Args::hasArg(const std::string& flag) const {
  for (const auto& a : list)
    if (equalFold(a, flag)) return true;
  return false;
}

std::string Args::argValue(const std::string& prefix) const {
  for (const auto& a : list)
    if (a.rfind(prefix, 0) == 0) return a.substr(prefix.size());
  return "";
}

namespace {
struct Flag {
  const char* name;
  const char* effect;
};
// Every argument the program takes; `--updated-from=` takes a value.
constexpr Flag kFlags[] = {
    {"--no-window", "no application window, no installer, no self-update"},
    {"--no-install", "no installer step"},
    {"--reuse-window", "wait up to 15 s for the port (restart into an update); no new window"},
    {"--updated-from=VERSION", "the version this copy replaced"},
    {"--uninstall", "remove the installed copy, its shortcuts or menu entry and autostart, asking first"},
    {"--yes", "with --uninstall: remove without asking, keeping the data"},
    {"--delete-data", "with --uninstall --yes: remove the data folder too"},
    {"--help, -h", "print this table and exit"},
};
constexpr const char* kValued = "--updated-from=";

bool known(const std::string& a) {
  if (a.rfind(kValued, 0) == 0) return true;
  for (const char* f : {"--no-window", "--no-install", "--reuse-window", "--uninstall", "--yes", "--delete-data"})
    if (equalFold(a, f)) return true;
  return false;
}

bool isHelp(const std::string& a) { return equalFold(a, "--help") || a == "-h"; }
}  // namespace

std::string usageText() {
  std::string out = "Usage: cairnkeeper [arguments]\n\n";
  for (const auto& f : kFlags) {
    std::string name = f.name;
    out += "  " + name + std::string(name.size() < 24 ? 24 - name.size() : 1, ' ') + f.effect + "\n";
  }
  return out;
}

ArgsCheck checkArgs(const Args& args) {
  ArgsCheck out;
  for (const auto& a : args.list) {
    if (isHelp(a)) {
      out.kind = ArgsCheck::help;
    } else if (!known(a)) {
      return {ArgsCheck::unknown, a};
    }
  }
  return out;
}
