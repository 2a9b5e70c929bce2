// Installation for the current user on Linux, after the XDG conventions:
// ~/.local/bin/cairnkeeper, a desktop entry and its icon under the data home,
// an autostart entry under the config home.
#include "platform/install.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fs/atomic_write.h"
#include "fs/os_error.h"
#include "fs/paths.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace platform {

namespace {
constexpr const char* kEntryName = "cairnkeeper.desktop";
constexpr const char* kVersionKey = "X-Cairnkeeper-Version=";

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string dataHome() {
  auto base = appDataBase();
  return base.ok() ? base.value : "";
}

std::string menuEntry() {
  std::string base = dataHome();
  return base.empty() ? "" : base + "/applications/" + kEntryName;
}

std::string iconFile() {
  std::string base = dataHome();
  return base.empty() ? "" : base + "/icons/hicolor/256x256/apps/cairnkeeper.png";
}

std::string autostartEntry() {
  std::string base = env("XDG_CONFIG_HOME");
  if (base.empty() && !env("HOME").empty()) base = env("HOME") + "/.config";
  return base.empty() ? "" : base + "/autostart/" + kEntryName;
}

// The program's path as one Exec argument: quoted with \ before " ` $ and \,
// then the entry's own escapes (\ doubled) and % doubled for field codes.
std::string execArg(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string out;
  for (char c : quoted) out += c == '\\' ? "\\\\" : c == '%' ? "%%" : std::string(1, c);
  return out;
}

std::string entryText(const std::string& exe, const std::string& extra) {
  return "[Desktop Entry]\nType=Application\nName=Cairnkeeper\nComment=Grim Dawn character and shrine tracker\n"
         "Exec=" + execArg(exe) + "\nIcon=cairnkeeper\nTerminal=false\nCategories=Game;\n" + extra;
}

std::string writeFile(const std::string& path, std::string_view bytes) {
  std::error_code ec;
  fs::create_directories(toPath(path).parent_path(), ec);
  if (ec) return osError("mkdir", fromPath(toPath(path).parent_path()), ec);
  return writeAtomic(path, bytes);
}

}  // namespace

Result<std::string> executablePath() {
  std::error_code ec;
  std::string p = fromPath(fs::read_symlink("/proc/self/exe", ec));
  if (ec) return Result<std::string>::fail(osError("readlink", "/proc/self/exe", ec));
  // A program whose file was replaced while it runs still names the old one.
  const std::string gone = " (deleted)";
  if (p.ends_with(gone)) p.erase(p.size() - gone.size());
  return {p, ""};
}

std::string installedExe() {
  std::string home = env("HOME");
  return home.empty() ? "" : home + "/.local/bin/cairnkeeper";
}

std::string installedVersion() {
  std::ifstream in(toPath(menuEntry()));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(kVersionKey, 0) == 0) return line.substr(std::string(kVersionKey).size());
  return "";
}

std::string registerInstall(const std::string& exe, const std::string& version, const std::string&, std::string_view icon) {
  if (std::string file = iconFile(); !file.empty()) writeFile(file, icon);
  std::string entry = menuEntry();
  if (entry.empty()) return "no data home for the menu entry";
  return writeFile(entry, entryText(exe, kVersionKey + version + "\n"));
}

void recordInstalledVersion(const std::string& version) {
  writeFile(menuEntry(), entryText(installedExe(), kVersionKey + version + "\n"));
}

void unregisterInstall() {
  removeQuietly(menuEntry());
  removeQuietly(iconFile());
  removeQuietly(autostartEntry());
}

bool autostartEnabled() {
  std::error_code ec;
  std::string path = autostartEntry();
  return !path.empty() && fs::file_size(toPath(path), ec) > 0 && !ec;
}

std::string setAutostart(bool on) {
  std::string path = autostartEntry();
  if (!on) {
    removeQuietly(path);
    return "";
  }
  if (path.empty()) return "$XDG_CONFIG_HOME and $HOME are not defined";
  std::string exe = installedExe();
  if (!isFile(exe)) {
    auto self = executablePath();
    if (!self.ok()) return self.err;
    exe = self.value;
  }
  return writeFile(path, entryText(exe, ""));
}

void removeInstallLater(const std::string& dataDir) {
  // Linux removes a running program's file at once; nothing needs to wait.
  if (std::string exe = installedExe(); !exe.empty())
    for (const char* suffix : {"", ".new", ".old"}) removeQuietly(exe + suffix);
  std::error_code ec;
  if (!dataDir.empty()) fs::remove_all(toPath(dataDir), ec);
}

std::string swapInExecutable(const std::string& path) {
  std::error_code ec;
  fs::rename(toPath(path + ".new"), toPath(path), ec);
  return ec ? osError("rename", path + ".new", ec) : "";
}

}  // namespace platform
