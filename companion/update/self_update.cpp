#include "update/self_update.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "update/installer.h"
#include "fs/paths.h"
#include "update/release_check.h"
#include "util/text.h"
#include "util/version.h"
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

bool canSelfUpdate() {
  auto self = platform::executablePath();
  std::string target = platform::installedExe();
  return self.ok() && !target.empty() && samePath(self.value, target);
}

std::string installUpdate(UpdateContext& ctx, const std::string& exe) {
  const std::vector<std::pair<std::string, std::string>> agent{{"User-Agent", std::string("Cairnkeeper/") + kVersion}};
  auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  std::string download = ctx.siteBase + "download/";
  auto reply = platform::httpGet(format("%s%s?t=%lld", download.c_str(), kUpdateManifest, static_cast<long long>(now.count())),
                                 agent, 4s, kMaxManifest);
  if (!reply.ok()) {
    ctx.log.line("update check skipped: " + reply.err);
    return "";
  }
  auto m = parseManifest(reply.value.body);
  if (!m.ok() || reply.value.status != 200 || reply.value.cut || !offersUpdate(m.value, kVersion)) return "";
  if (ctx.releaseKey.signing(m.value.keyChanges, [&](const std::string& key) { return signatureValid(m.value, key); }).empty()) {
    ctx.log.line("update rejected (manifest not signed by the release key)");
    return "";
  }
  const Manifest& man = m.value;
  ctx.log.line(format("updating %s -> %s", kVersion, man.version.c_str()));

  auto file = platform::httpGet(download + man.file + "?v=" + man.version, agent, 120s, kMaxProgram);
  if (!file.ok()) {
    ctx.log.line("update download failed: " + file.err);
    return "";
  }
  if (file.value.status != 200 || file.value.cut || !downloadAcceptable(man, file.value.body)) {
    ctx.log.line("update rejected (download incomplete or checksum mismatch)");
    return "";
  }
  if (std::string err = writeProgram(exe + ".new", file.value.body); !err.empty()) {
    removeQuietly(exe + ".new");
    ctx.log.line("update write failed: " + err);
    return "";
  }
  if (std::string err = platform::swapInExecutable(exe); !err.empty()) {
    ctx.log.line("update swap failed: " + err);
    return "";
  }
  // So that running an older download afterwards defers to this version
  // instead of replacing it; an installation without a record keeps none.
  if (!platform::installedVersion().empty()) platform::recordInstalledVersion(man.version);
  return man.version;
}

bool selfUpdate(UpdateContext& ctx) {
  auto exe = platform::executablePath();
  if (!exe.ok()) return false;
  removeQuietly(exe.value + ".old");
  if (installUpdate(ctx, exe.value).empty()) return false;
  if (std::string err = platform::startProgram(exe.value, {restartArg()}, false); !err.empty()) {
    ctx.log.line("couldn't start the new version: " + err);
    return false;
  }
  return true;
}

void apiUpdate(UpdateContext& ctx, const Req&, Res& res) {
  std::lock_guard lock(updateLock);
  if (!startedVersion.empty()) return writeJSON(res, Json{{"app", startedVersion}, {"site", ctx.siteFrom()}});
  ctx.refreshSite(8s);  // the page waits for this answer
  Json answer{{"app", ""}, {"site", ctx.siteFrom()}};
  auto exe = platform::executablePath();
  if (canSelfUpdate() && exe.ok()) {
    removeQuietly(exe.value + ".old");
    std::string v = installUpdate(ctx, exe.value);
    std::string err = v.empty() ? "" : platform::startProgram(exe.value, {restartArg(), "--reuse-window"}, false);
    if (!err.empty()) ctx.log.line("couldn't start the new version: " + err);
    if (!v.empty() && err.empty()) {
      answer["app"] = v;
      startedVersion = v;
      // Later, so that the answer leaves before the server stops.
      std::thread([&ctx, v] {
        std::this_thread::sleep_for(300ms);
        ctx.shutdown("updating to " + v);
      }).detach();
    }
  }
  writeJSON(res, answer);
}
