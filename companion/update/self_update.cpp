#include "update/self_update.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "http/handlers.h"
#include "update/installer.h"
#include "update/key_change.h"
#include "fs/paths.h"
#include "update/release_check.h"
#include "page/site_refresh.h"
#include "util/text.h"
#include "platform/install.h"
#include "platform/platform.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
constexpr size_t kMaxManifest = 65536;
constexpr size_t kMaxProgram = 128u << 20;

std::string writeProgram(const std::string& path, const std::string& bytes) {
  std::ofstream out(toPath(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  if (!out) return "write " + path + ": failed";
  std::error_code ec;
  fs::permissions(toPath(path), fs::perms(0755), ec);
  return ec ? "chmod " + path + ": " + ec.message() : "";
}

std::string restartArg() { return std::string("--updated-from=") + kVersion; }

// One update on request at a time (two windows, a double click): a second
// request waits for the one under way and, once a new version has started,
// answers with it instead of checking again.
std::mutex updateLock;
std::string startedVersion;  // under updateLock
}  // namespace

bool canSelfUpdate(App&) {
  auto self = platform::executablePath();
  std::string target = platform::installedExe();
  return self.ok() && !target.empty() && samePath(self.value, target);
}

std::string installUpdate(App& app, const std::string& exe) {
  const std::vector<std::pair<std::string, std::string>> agent{{"User-Agent", std::string("Cairnkeeper/") + kVersion}};
  auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  std::string download = app.siteBase + "download/";
  auto reply = platform::httpGet(format("%s%s?t=%lld", download.c_str(), kUpdateManifest, static_cast<long long>(now.count())),
                                 agent, 4s, kMaxManifest);
  if (!reply.ok()) {
    app.log.line("update check skipped: " + reply.err);
    return "";
  }
  auto m = parseManifest(reply.value.body);
  if (!m.ok() || reply.value.status != 200 || reply.value.cut || !offersUpdate(m.value, kVersion)) return "";
  if (signingKey(app, reply.value.body, [&](const std::string& key) { return signatureValid(m.value, key); }).empty()) {
    app.log.line("update rejected (manifest not signed by the release key)");
    return "";
  }
  const Manifest& man = m.value;
  app.log.line(format("updating %s -> %s", kVersion, man.version.c_str()));

  auto file = platform::httpGet(download + man.file + "?v=" + man.version, agent, 120s, kMaxProgram);
  if (!file.ok()) {
    app.log.line("update download failed: " + file.err);
    return "";
  }
  if (file.value.status != 200 || file.value.cut || !downloadAcceptable(man, file.value.body)) {
    app.log.line("update rejected (download incomplete or checksum mismatch)");
    return "";
  }
  if (std::string err = writeProgram(exe + ".new", file.value.body); !err.empty()) {
    removeQuietly(exe + ".new");
    app.log.line("update write failed: " + err);
    return "";
  }
  if (std::string err = platform::swapInExecutable(exe); !err.empty()) {
    app.log.line("update swap failed: " + err);
    return "";
  }
  // So that running an older download afterwards defers to this version
  // instead of replacing it; an installation without a record keeps none.
  if (!platform::installedVersion().empty()) platform::recordInstalledVersion(man.version);
  return man.version;
}

bool selfUpdate(App& app) {
  auto exe = platform::executablePath();
  if (!exe.ok()) return false;
  removeQuietly(exe.value + ".old");
  if (installUpdate(app, exe.value).empty()) return false;
  if (std::string err = platform::startProgram(exe.value, {restartArg()}, false); !err.empty()) {
    app.log.line("couldn't start the new version: " + err);
    return false;
  }
  return true;
}

void apiUpdate(App& app, const Req& req, Res& res) {
  if (req.method != "POST") return writeError(res, 405, "POST only");
  std::lock_guard lock(updateLock);
  if (!startedVersion.empty()) return writeJSON(res, Json{{"app", startedVersion}, {"site", app.siteFrom()}});
  refreshSite(app, 8s);
  Json answer{{"app", ""}, {"site", app.siteFrom()}};
  auto exe = platform::executablePath();
  if (canSelfUpdate(app) && exe.ok()) {
    removeQuietly(exe.value + ".old");
    std::string v = installUpdate(app, exe.value);
    std::string err = v.empty() ? "" : platform::startProgram(exe.value, {restartArg(), "--reuse-window"}, false);
    if (!err.empty()) app.log.line("couldn't start the new version: " + err);
    if (!v.empty() && err.empty()) {
      answer["app"] = v;
      startedVersion = v;
      // Later, so that the answer leaves before the server stops.
      std::thread([&app, v] {
        std::this_thread::sleep_for(300ms);
        app.shutdown("updating to " + v);
      }).detach();
    }
  }
  writeJSON(res, answer);
}
