// The running game under Proton/Wine: a Linux process named "Grim Dawn.exe"
// whose DLLs are file mappings listed in /proc/<pid>/maps. Reads use
// process_vm_readv, which needs ptrace permission over the game (see README).
#include <dirent.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/text.h"
#include "platform/platform.h"

namespace platform {

namespace {
constexpr const char* kGameName = "Grim Dawn.exe";
constexpr const char* kNotRunning = "Grim Dawn is not running";

std::string errnoText(int e) {
  std::string s = std::strerror(e);
  if (!s.empty()) s[0] = char(std::tolower(static_cast<unsigned char>(s[0])));
  return s;
}

// The whole of a /proc file; 0 or the errno of the failure.
int readProcFile(const std::string& path, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  char buf[16384];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
  int err = n < 0 ? errno : 0;
  ::close(fd);
  return err;
}

std::string procPath(pid_t pid, const char* file) { return format("/proc/%d/%s", int(pid), file); }

// The last component of a Unix or Windows path.
std::string baseName(const std::string& path) {
  auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Its name (comm), else the file name of its first argument.
bool named(pid_t pid) {
  std::string comm, cmdline;
  if (readProcFile(procPath(pid, "comm"), comm) == 0 && equalFold(trimSpace(comm), kGameName)) return true;
  return readProcFile(procPath(pid, "cmdline"), cmdline) == 0 &&
         equalFold(baseName(cmdline.substr(0, cmdline.find('\0'))), kGameName);
}

// Ended but not yet reaped by its parent: it has no memory left to read.
bool zombie(pid_t pid) {
  std::string stat;
  if (readProcFile(procPath(pid, "stat"), stat) != 0) return true;
  auto paren = stat.rfind(')');
  return paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] == 'Z' || stat[paren + 2] == 'X';
}

std::vector<pid_t> candidates() {
  std::vector<pid_t> pids;
  if (const char* only = std::getenv("CK_GAME_PID"); only && *only) {
    pids.push_back(pid_t(std::atoi(only)));
    return pids;
  }
  DIR* proc = opendir("/proc");
  if (!proc) return pids;
  while (dirent* e = readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(e->d_name, &end, 10);
    if (*e->d_name && *end == '\0' && pid > 0) pids.push_back(pid_t(pid));
  }
  closedir(proc);
  std::sort(pids.begin(), pids.end());
  return pids;
}

struct Mapping {
  std::uint64_t start = 0;
  bool readable = false;
  std::string path;
};

// "start-end perms offset dev inode path" per line; the path may hold spaces.
std::vector<Mapping> parseMaps(const std::string& text) {
  std::vector<Mapping> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t eol = text.find('\n', at);
    if (eol == std::string::npos) eol = text.size();
    std::string line = text.substr(at, eol - at);
    at = eol + 1;
    std::uint64_t start, end;
    char perms[5] = {};
    int pathAt = 0;
    if (std::sscanf(line.c_str(), "%" SCNx64 "-%" SCNx64 " %4s %*x %*s %*u %n", &start, &end, perms, &pathAt) < 3 ||
        pathAt == 0)
      continue;
    out.push_back({start, perms[0] == 'r', trimSpace(line.substr(size_t(pathAt)))});
  }
  return out;
}

// A module's load address is the lowest start among its file's mappings; a
// later file of the same name replaces an earlier one.
void recordModule(const Mapping& m, std::uint64_t& base, std::string& path) {
  if (m.path != path) {
    base = m.start;
    path = m.path;
  } else {
    base = std::min(base, m.start);
  }
}

// The count of bytes read from the game's memory, or -1 with errno set.
ssize_t readRemote(pid_t pid, std::uint64_t addr, void* out, std::size_t n) {
  iovec local{out, n};
  iovec remote{reinterpret_cast<void*>(addr), n};
  return process_vm_readv(pid, &local, 1, &remote, 1, 0);
}

class LinuxGame : public GameMemory {
 public:
  explicit LinuxGame(pid_t pid) : pid_(pid) {}
  std::string readInto(std::uint64_t addr, std::uint8_t* out, std::size_t n) override {
    ssize_t got = readRemote(pid_, addr, out, n);
    if (got == ssize_t(n)) return "";
    if (got >= 0 || errno == EFAULT) return "pointer not readable";
    if (errno == ESRCH || errno == EPERM || errno == EACCES) return kNotRunning;
    return "read failed: " + errnoText(errno);
  }

 private:
  pid_t pid_;
};
}  // namespace

Result<FoundGame> findGame() {
  using R = Result<FoundGame>;
  std::optional<pid_t> pid;
  for (pid_t p : candidates())
    if (named(p) && !zombie(p)) {
      pid = p;
      break;
    }
  if (!pid) return R::fail(kNotRunning);

  std::string maps;
  if (int err = readProcFile(procPath(*pid, "maps"), maps); err != 0)
    return R::fail(err == ENOENT || err == ESRCH ? kNotRunning : "couldn't open Grim Dawn: " + errnoText(err));
  auto mappings = parseMaps(maps);

  // There is no handle to open: one byte read now shows whether reading is allowed.
  auto probe = std::find_if(mappings.begin(), mappings.end(), [](const Mapping& m) { return m.readable; });
  std::uint8_t byte;
  if (probe != mappings.end() && readRemote(*pid, probe->start, &byte, 1) < 0) {
    if (errno == ESRCH) return R::fail(kNotRunning);
    if (errno == EPERM || errno == EACCES) return R::fail("couldn't open Grim Dawn: " + errnoText(errno));
  }

  FoundGame g;
  g.pid = std::uint32_t(*pid);
  for (const auto& m : mappings) {
    std::string name = lowerAscii(baseName(m.path));
    if (name == "game.dll") recordModule(m, g.game, g.gamePath);
    if (name == "engine.dll") recordModule(m, g.engine, g.enginePath);
  }
  g.memory = std::make_unique<LinuxGame>(*pid);
  return {std::move(g), ""};
}

}  // namespace platform
