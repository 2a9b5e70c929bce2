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
#include <string_view>

#include "util/text.h"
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

// The first n bytes of a file; 0 or the errno of the failure (EIO when it is shorter).
int readFileHead(const std::string& path, std::size_t n, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  out.resize(n);
  ssize_t got = ::pread(fd, out.data(), n, 0);
  int err = got < 0 ? errno : std::size_t(got) == n ? 0 : EIO;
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
  bool shared = false;
  std::uint64_t offset = 0;  // in the mapped file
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
    std::uint64_t start, end, offset;
    char perms[5] = {};
    int pathAt = 0;
    if (std::sscanf(line.c_str(), "%" SCNx64 "-%" SCNx64 " %4s %" SCNx64 " %*s %*u %n", &start, &end, perms, &offset,
                    &pathAt) < 4 ||
        pathAt == 0)
      continue;
    out.push_back({start, perms[0] == 'r', perms[3] == 's', offset, trimSpace(line.substr(size_t(pathAt)))});
  }
  return out;
}

// A file the system replaced while it stayed mapped is listed with this suffix.
constexpr std::string_view kDeleted = " (deleted)";

std::string filePath(const std::string& mapped) {
  std::string_view p = mapped;
  if (p.ends_with(kDeleted)) p.remove_suffix(kDeleted.size());
  return std::string(p);
}

// The count of bytes read from the game's memory, or -1 with errno set.
// CK_READ_ERRNO makes every read fail with that error, so that tests can
// show what a refused read looks like.
ssize_t readRemote(pid_t pid, std::uint64_t addr, void* out, std::size_t n) {
  if (const char* e = std::getenv("CK_READ_ERRNO"); e && *e) {
    errno = std::atoi(e);
    return -1;
  }
  iovec local{out, n};
  iovec remote{reinterpret_cast<void*>(addr), n};
  return process_vm_readv(pid, &local, 1, &remote, 1, 0);
}

bool readExactly(pid_t pid, std::uint64_t addr, void* out, std::size_t n) {
  return readRemote(pid, addr, out, n) == ssize_t(n);
}

constexpr std::size_t kDosHeader = 0x40;
constexpr std::size_t kSizeOfImage = 24 + 56;  // in the PE32+ headers, from the "PE\0\0" signature

// Whether a mapping of a module's file is the module's image: a private
// mapping of the file from its start, with the headers in memory there and
// the image size that the file's own headers give. Wine may map a DLL a
// second time as plain data (a shared read-only mapping below the image).
bool isImage(pid_t pid, const Mapping& m) {
  if (m.offset != 0 || !m.readable || m.shared) return false;
  std::uint8_t dos[kDosHeader];
  if (!readExactly(pid, m.start, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
  std::uint32_t nt;
  std::memcpy(&nt, dos + 0x3C, 4);
  if (nt > 0x1000) return false;
  std::uint8_t pe[kSizeOfImage + 4];
  if (!readExactly(pid, m.start + nt, pe, sizeof pe) || std::memcmp(pe, "PE\0\0", 4) != 0) return false;
  std::uint32_t inMemory;
  std::memcpy(&inMemory, pe + kSizeOfImage, 4);
  // The file's own headers; a file that is gone can't be compared.
  std::string head;
  if (readFileHead(filePath(m.path), nt + sizeof pe, head) != 0) return true;
  std::uint32_t onDisk;
  std::memcpy(&onDisk, head.data() + nt + kSizeOfImage, 4);
  return onDisk == inMemory;
}

// Yama's setting, which decides whether a program may read a game it didn't
// start: " (kernel.yama.ptrace_scope is N)", or nothing where there is none.
// CK_PTRACE_SCOPE_FILE reads it from another file, for tests.
std::string ptraceNote() {
  const char* file = std::getenv("CK_PTRACE_SCOPE_FILE");
  std::string text;
  if (readProcFile(file && *file ? file : "/proc/sys/kernel/yama/ptrace_scope", text) != 0) return "";
  text = trimSpace(text);
  if (text.size() != 1 || !std::isdigit(static_cast<unsigned char>(text[0]))) return "";
  return " (kernel.yama.ptrace_scope is " + text + ")";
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
    if (errno == EPERM || errno == EACCES) return R::fail("couldn't open Grim Dawn: " + errnoText(errno) + ptraceNote());
  }

  FoundGame g;
  g.pid = std::uint32_t(*pid);
  for (const auto& m : mappings) {
    std::string path = filePath(m.path);
    std::string name = lowerAscii(baseName(path));
    if ((name != "game.dll" && name != "engine.dll") || !isImage(*pid, m)) continue;
    // A later image of the same name replaces an earlier one.
    (name == "game.dll" ? g.game : g.engine) = m.start;
    (name == "game.dll" ? g.gamePath : g.enginePath) = path;
  }
  g.memory = std::make_unique<LinuxGame>(*pid);
  return {std::move(g), ""};
}

}  // namespace platform
