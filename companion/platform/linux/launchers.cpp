#include "platform/linux/launchers.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "fs/path_clean.h"
#include "fs/paths.h"
#include "fs/read_only_file.h"
#include "util/text.h"

namespace platform {

namespace {
using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kGogAppId = "1449651388";  // Grim Dawn in GOG's catalogue
constexpr const char* kTitle = "Grim Dawn";

Json jsonFile(const std::string& path) {
  auto text = readWholeFile(path);
  if (!text.ok()) return Json();
  return Json::parse(text.value, nullptr, false);
}

std::string textMember(const Json& j, const char* key) {
  if (!j.is_object()) return "";
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

std::string expandHome(const std::string& p, const std::string& home) {
  return p.rfind("~/", 0) == 0 ? joinFs(home, p.substr(2)) : p;
}

// The Grim Dawn apps a Heroic folder has installed, by app name, with their install folders.
std::map<std::string, std::string> heroicApps(const std::string& heroic) {
  std::map<std::string, std::string> apps;
  Json gog = jsonFile(joinFs(heroic, "gog_store/installed.json"));
  if (gog.is_object() && gog["installed"].is_array())
    for (const auto& g : gog["installed"])
      if (textMember(g, "appName") == kGogAppId) apps[kGogAppId] = textMember(g, "install_path");
  Json epic = jsonFile(joinFs(heroic, "legendaryConfig/legendary/installed.json"));
  if (epic.is_object())
    for (const auto& [app, g] : epic.items())
      if (equalFold(textMember(g, "title"), kTitle)) apps[app] = textMember(g, "install_path");
  return apps;
}

// "key: value" of a YAML line, the value unquoted; nothing for other lines.
bool yamlPair(const std::string& line, std::string& key, std::string& value) {
  size_t colon = line.find(':');
  if (colon == std::string::npos) return false;
  key = trimSpace(line.substr(0, colon));
  value = trimSpace(line.substr(colon + 1));
  if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front()) {
    char q = value.front();
    value = value.substr(1, value.size() - 2);
    if (q == '\'') {
      for (size_t i = value.find("''"); i != std::string::npos; i = value.find("''", i + 1)) value.erase(i, 1);
    }
  }
  return !key.empty() && key[0] != '#';
}

// One Lutris game file; nothing unless it is Grim Dawn's.
std::optional<LauncherGame> lutrisGame(const std::string& file, const std::string& home) {
  auto text = readWholeFile(file);
  if (!text.ok()) return std::nullopt;
  bool grimDawn = fromPath(toPath(file).filename()).rfind("grim-dawn", 0) == 0;
  std::string section, prefix, exe, key, value;
  std::istringstream in(text.value);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!yamlPair(line, key, value)) continue;
    bool top = line[0] != ' ' && line[0] != '\t';
    if (top) {
      section = key;
      if ((key == "game_slug" || key == "slug") && value.rfind("grim-dawn", 0) == 0) grimDawn = true;
      if (key == "name" && equalFold(value, kTitle)) grimDawn = true;
    } else if (section == "game" && key == "prefix") {
      prefix = expandHome(value, home);
    } else if (section == "game" && key == "exe") {
      exe = expandHome(value, home);
    }
  }
  if (!grimDawn) return std::nullopt;
  // A program path without a folder is relative to the prefix.
  if (!exe.empty() && exe[0] != '/' && !prefix.empty()) exe = joinFs(prefix, exe);
  return LauncherGame{prefix, exe.empty() ? "" : parentDir(exe)};
}
}  // namespace

std::vector<LauncherGame> heroicGames(const std::string& home, const std::string& configHome) {
  std::vector<LauncherGame> out;
  for (const auto& heroic : {joinFs(configHome, "heroic"), joinFs(home, ".var/app/com.heroicgameslauncher.hgl/config/heroic")}) {
    for (const auto& [app, install] : heroicApps(heroic)) {
      Json settings = jsonFile(joinFs(joinFs(heroic, "GamesConfig"), app + ".json"));
      std::string prefix = settings.is_object() ? textMember(settings[app], "winePrefix") : "";
      out.push_back({expandHome(prefix, home), install});
    }
  }
  return out;
}

std::vector<LauncherGame> lutrisGames(const std::string& home, const std::string& configHome,
                                      const std::string& dataHome) {
  std::vector<LauncherGame> out;
  for (const auto& dir : {joinFs(configHome, "lutris/games"), joinFs(dataHome, "lutris/games"),
                          joinFs(home, ".var/app/net.lutris.Lutris/config/lutris/games"),
                          joinFs(home, ".var/app/net.lutris.Lutris/data/lutris/games")}) {
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::directory_iterator it(toPath(dir), ec), end; !ec && it != end; it.increment(ec))
      if (endsWithFold(fromPath(it->path()), ".yml")) files.push_back(fromPath(it->path()));
    std::sort(files.begin(), files.end());
    for (const auto& f : files)
      if (auto g = lutrisGame(f, home)) out.push_back(*g);
  }
  return out;
}

}  // namespace platform
