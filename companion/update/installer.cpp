#include "update/installer.h"

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "fs/os_error.h"
#include "fs/path_clean.h"
#include "fs/paths.h"
#include "http/port.h"
#include "util/text.h"
#include "util/version.h"
#include "util/version_order.h"
#include "platform/install.h"
#include "platform/platform.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
constexpr int kYes = 6;
}  // namespace

void uninstall(UpdateContext& ctx, bool unattended, bool dropData) {
  if (!unattended) {
    if (platform::msgBox("Cairnkeeper", "Remove Cairnkeeper from this PC?\n\nYour Grim Dawn saves are never touched.",
                         0x24) != kYes)
      return;
    dropData = platform::msgBox("Cairnkeeper",
                                "Also delete Cairnkeeper's own data (your tracker progress and Hall of the Fallen, "
                                "plus their backups)?\n\nChoose No to keep it for later.",
                                0x34) == kYes;
  }
  quitRunningCopy();
  platform::unregisterInstall();
  ctx.log.line(dropData ? "removing the program and its data" : "removing the program, keeping its data");
  platform::removeInstallLater(dropData ? ctx.dataDir : "");
  if (!unattended) platform::msgBox("Cairnkeeper", "Cairnkeeper has been removed.", 0x40);
}

namespace {
std::string copyWithRetries(const std::string& src, const std::string& dst) {
  std::string err;
  for (int attempt = 0; attempt < 10; attempt++) {
    if (attempt) std::this_thread::sleep_for(500ms);
    err = copyFile(src, dst);
    if (err.empty()) break;
  }
  return err;
}
}  // namespace

bool samePath(const std::string& a, const std::string& b) {
  std::string ca = cleanFsPath(a), cb = cleanFsPath(b);
  return kNativeStyle == PathStyle::Windows ? equalFold(ca, cb) : ca == cb;
}

void quitRunningCopy() {
  httplib::Client cli("127.0.0.1", kPort);
  cli.set_connection_timeout(2s);
  cli.set_read_timeout(2s);
  cli.set_write_timeout(2s);
  if (!cli.Post("/api/quit", httplib::Headers{{"X-CK", "1"}}, "", "text/plain")) return;
  for (int i = 0; i < 20; i++) {
    std::this_thread::sleep_for(250ms);
    httplib::Client probe("127.0.0.1", kPort);
    probe.set_connection_timeout(1s);
    probe.set_read_timeout(1s);
    if (!probe.Get("/")) return;
  }
}

std::string copyFile(const std::string& src, const std::string& dst) {
  std::error_code ec;
  fs::copy_file(toPath(src), toPath(dst + ".new"), fs::copy_options::overwrite_existing, ec);
  if (ec) {
    removeQuietly(dst + ".new");
    return osError("copy", src, ec);
  }
  removeQuietly(dst + ".old");
  if (fs::exists(toPath(dst), ec)) {
    fs::rename(toPath(dst), toPath(dst + ".old"), ec);
    if (ec) {
      removeQuietly(dst + ".new");
      return osError("rename", dst, ec);
    }
  }
  fs::rename(toPath(dst + ".new"), toPath(dst), ec);
  if (ec) {
    std::string err = osError("rename", dst + ".new", ec);
    fs::rename(toPath(dst + ".old"), toPath(dst), ec);
    return err;
  }
  // A running program's old file may refuse; the next update removes it.
  removeQuietly(dst + ".old");
  return "";
}

bool maybeInstall(UpdateContext& ctx) {
  auto self = platform::executablePath();
  std::string target = platform::installedExe();
  if (!self.ok() || target.empty() || samePath(self.value, target)) return false;

  // An installed copy at least as new takes over; a newer one is never
  // replaced by this older copy, even when it can't be started.
  std::string installed = platform::installedVersion();
  if (isFile(target) && !installed.empty() && !newer(kVersion, installed)) {
    std::string err = platform::startProgram(target, {}, false);
    if (err.empty()) return true;
    if (newer(installed, kVersion)) {
      ctx.log.line(format("couldn't start the installed %s (%s); running %s from here", installed.c_str(), err.c_str(), kVersion));
      return false;
    }
  }

  quitRunningCopy();
  std::error_code ec;
  fs::create_directories(toPath(parentDir(target)), ec);
  std::string err = copyWithRetries(self.value, target);
  if (!err.empty()) {
    ctx.log.line("install failed: " + err);
    platform::msgBox("Cairnkeeper", "Cairnkeeper couldn't install itself (" + err + "). It will run from where it is this time.",
                     0x30);
    return false;
  }
  if (std::string e = platform::registerInstall(target, kVersion, ctx.siteBase, ctx.icon); !e.empty())
    ctx.log.line("shortcuts: " + e);
  if (platform::autostartEnabled()) platform::setAutostart(true);
  ctx.log.line(format("installed %s to %s", kVersion, target.c_str()));
  return platform::startProgram(target, {}, false).empty();
}

void getAutostart(const Req&, Res& res) { writeJSON(res, Json{{"on", platform::autostartEnabled()}}); }

void postAutostart(const Req& req, Res& res) {
  auto body = bodyJSON(req);
  if (!body || !body->is_object() || !body->contains("on") || !(*body)["on"].is_boolean())
    return writeError(res, 400, "bad request");
  if (std::string err = platform::setAutostart((*body)["on"].get<bool>()); !err.empty()) return writeError(res, 500, err);
  getAutostart(req, res);
}
