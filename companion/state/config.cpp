#include "state/config.h"

#include <vector>

#include "fs/atomic_write.h"
#include "fs/paths.h"
#include "fs/read_only_file.h"
#include "http/reply.h"

namespace {
std::string configPath(const std::string& dataDir) { return joinPath(dataDir, "config.json"); }
}  // namespace

void loadConfig(ConfigStore& store, const std::string& dataDir) {
  auto text = readWholeFile(configPath(dataDir));
  if (!text.ok()) return;
  Json j = Json::parse(text.value, nullptr, false);
  if (!j.is_object()) return;
  std::lock_guard lock(store.configLock);
  auto take = [&](const char* key, std::string& field) {
    auto it = j.find(key);
    if (it != j.end() && it->is_string()) field = it->get<std::string>();
  };
  take("saveRoot", store.cfg.SaveRoot);
  take("gameDir", store.cfg.GameDir);
  take("saveDir", store.cfg.SaveDir);
}

std::string configText(const Config& cfg) {
  std::vector<std::string> members;
  if (!cfg.SaveRoot.empty()) members.push_back("  \"saveRoot\": " + jsonText(cfg.SaveRoot));
  if (!cfg.GameDir.empty()) members.push_back("  \"gameDir\": " + jsonText(cfg.GameDir));
  if (!cfg.SaveDir.empty()) members.push_back("  \"saveDir\": " + jsonText(cfg.SaveDir));
  if (members.empty()) return "{}";
  std::string out = "{\n";
  for (size_t i = 0; i < members.size(); i++) out += members[i] + (i + 1 < members.size() ? ",\n" : "\n");
  return out + "}";
}

std::string saveConfig(const Config& cfg, const std::string& dataDir) {
  return writeAtomic(configPath(dataDir), configText(cfg));
}
