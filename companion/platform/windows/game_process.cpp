// The running game on Windows: Tool Help snapshots to find it and its two
// modules, a handle with read rights only, ReadProcessMemory for every read.
#include <windows.h>
#include <tlhelp32.h>

#include "util/text.h"
#include "platform/platform.h"
#include "platform/windows/system_error.h"
#include "platform/windows/wide.h"

namespace platform {

namespace {
static_assert(sizeof(PROCESSENTRY32W) == 568 && sizeof(MODULEENTRY32W) == 1080);

constexpr DWORD kSnapProcess = 0x2;               // TH32CS_SNAPPROCESS
constexpr DWORD kSnapModules = 0x8 | 0x10;        // TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32
constexpr DWORD kReadAccess = 0x1000 | 0x0010;    // PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ

// Closes a snapshot handle on every way out.
struct Snapshot {
  HANDLE h;
  ~Snapshot() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

class WindowsGame : public GameMemory {
 public:
  explicit WindowsGame(HANDLE h) : h_(h) {}
  ~WindowsGame() override { CloseHandle(h_); }
  std::string readInto(std::uint64_t addr, std::uint8_t* out, std::size_t n) override {
    SIZE_T got = 0;
    BOOL ok = ReadProcessMemory(h_, reinterpret_cast<LPCVOID>(addr), out, n, &got);
    if (ok && got == n) return "";
    // A short count is a partial read even when the call reports success.
    DWORD err = ok ? ERROR_PARTIAL_COPY : GetLastError();
    switch (err) {
      case ERROR_PARTIAL_COPY:
      case ERROR_NOACCESS:
        return "pointer not readable";
      case ERROR_ACCESS_DENIED:
      case ERROR_INVALID_HANDLE:
        return "Grim Dawn is not running";
      default:
        return "read failed: " + systemMessage(err);
    }
  }

 private:
  HANDLE h_;
};
}  // namespace

Result<FoundGame> findGame() {
  using R = Result<FoundGame>;
  Snapshot procs{CreateToolhelp32Snapshot(kSnapProcess, 0)};
  if (procs.h == INVALID_HANDLE_VALUE) return R::fail(systemMessage(GetLastError()));
  PROCESSENTRY32W pe{};
  pe.dwSize = sizeof pe;
  DWORD pid = 0;
  for (BOOL more = Process32FirstW(procs.h, &pe); more; more = Process32NextW(procs.h, &pe))
    if (equalFold(narrow(pe.szExeFile), "Grim Dawn.exe")) {
      pid = pe.th32ProcessID;
      break;
    }
  if (pid == 0) return R::fail("Grim Dawn is not running");

  HANDLE h = OpenProcess(kReadAccess, FALSE, pid);
  if (!h) return R::fail("couldn't open Grim Dawn: " + systemMessage(GetLastError()));
  FoundGame g;
  g.pid = pid;
  g.memory = std::make_unique<WindowsGame>(h);

  Snapshot mods{CreateToolhelp32Snapshot(kSnapModules, pid)};
  MODULEENTRY32W me{};
  me.dwSize = sizeof me;
  for (BOOL more = mods.h != INVALID_HANDLE_VALUE && Module32FirstW(mods.h, &me); more;
       more = Module32NextW(mods.h, &me)) {
    std::string name = lowerAscii(narrow(me.szModule));
    auto base = reinterpret_cast<std::uint64_t>(me.modBaseAddr);
    if (name == "game.dll") {
      g.game = base;
      g.gamePath = narrow(me.szExePath);
    } else if (name == "engine.dll") {
      g.engine = base;
      g.enginePath = narrow(me.szExePath);
    }
  }
  return {std::move(g), ""};
}

}  // namespace platform
