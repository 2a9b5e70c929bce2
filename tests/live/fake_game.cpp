// A stand-in for the game under Proton/Wine, for tests and the benchmark: a
// process named "Grim Dawn.exe" that maps its Game.dll and Engine.DLL files
// (written into the folder it is given) at offset 0, as Wine maps a DLL's
// header page, and holds the game's object graph in its own memory.
//
// With --big, both files have the size and the export count of the game's
// own. It starts with only Game.dll loaded ("ready <pid>" on standard output) and
// then follows one command per line on standard input, answering each with
// "ok <command>": menu, nochar, loading, playing, unreadable (the player
// manager's virtual table pointer leads nowhere), "at REGION X Y Z" (the
// player moves there), exit. The first state command loads Engine.DLL. It ends at "exit", at the end of its input and
// when its parent ends.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "live/modules.h"
#include "live/world.h"

using namespace testpe;

namespace {
constexpr const char* kName = "Grim Dawn.exe";

class ProcessArena : public Arena {
 public:
  std::uint64_t alloc(std::size_t n) override {
    blocks_.push_back(std::make_unique<std::uint8_t[]>(n));
    return reinterpret_cast<std::uint64_t>(blocks_.back().get());
  }
  void write(std::uint64_t addr, const void* src, std::size_t n) override {
    std::memcpy(reinterpret_cast<void*>(addr), src, n);
  }
  std::uint64_t unreadable() override {
    static void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return reinterpret_cast<std::uint64_t>(page);
  }

 private:
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
};

void fail(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

void writeFile(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  if (!f) fail(path);
}

// The whole file, private and writable so the root pointers in .data can be
// set; below it, as Wine does at times, the same file a second time as
// shared read-only data.
std::uint64_t mapModule(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) fail(path);
  std::size_t len = (std::size_t(st.st_size) + 0xFFF) & ~std::size_t(0xFFF);
  void* room = mmap(nullptr, 2 * len + 0x1000, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (room == MAP_FAILED) fail("mmap " + path);
  auto* data = static_cast<std::uint8_t*>(room);
  auto* image = data + len + 0x1000;
  if (mmap(data, std::size_t(st.st_size), PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0) == MAP_FAILED ||
      mmap(image, std::size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED)
    fail("mmap " + path);
  close(fd);
  return reinterpret_cast<std::uint64_t>(image);
}
}  // namespace

int main(int argc, char** argv) {
  bool big = argc == 3 && std::strcmp(argv[2], "--big") == 0;
  if (argc != 2 && !big) {
    std::fprintf(stderr, "usage: fake_game FOLDER [--big]\n");
    return 2;
  }
  // The companion also knows the game by its command line's first argument.
  if (std::strcmp(argv[0], kName) != 0) {
    argv[0] = const_cast<char*>(kName);
    execv("/proc/self/exe", argv);
    fail("re-exec");
  }
  prctl(PR_SET_NAME, kName);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Yama's ptrace_scope 1 would keep a non-parent reader out.
  prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);

  std::string dir = argv[1];
  gdLayout offsets = sampleLayout();
  GameModules modules = makeModules(offsets);
  if (big) {  // the size of the game's own modules, for the benchmark
    modules.game.pad(24 << 20, 40000);
    modules.engine.pad(24 << 20, 40000);
  }
  writeFile(dir + "/Game.dll", modules.game.write());
  writeFile(dir + "/Engine.DLL", modules.engine.write());
  std::uint64_t gameBase = mapModule(dir + "/Game.dll");
  std::cout << "ready " << getpid() << std::endl;

  ProcessArena arena;
  std::optional<World> world;
  const std::map<std::string, GameState> states = {{"menu", GameState::menu},
                                                   {"nochar", GameState::noCharacter},
                                                   {"loading", GameState::loading},
                                                   {"playing", GameState::playing},
                                                   {"unreadable", GameState::unreadable}};
  for (std::string cmd; std::getline(std::cin, cmd);) {
    if (cmd == "exit") break;
    char region[512];
    std::array<float, 3> pos;
    if (world && std::sscanf(cmd.c_str(), "at %511s %f %f %f", region, &pos[0], &pos[1], &pos[2]) == 4) {
      world->moveTo(region, pos);
      std::cout << "ok " << cmd << std::endl;
      continue;
    }
    auto state = states.find(cmd);
    if (state == states.end()) {
      std::cout << "unknown " << cmd << std::endl;
      continue;
    }
    if (!world) world.emplace(arena, expectedLayout(offsets, gameBase, mapModule(dir + "/Engine.DLL")));
    world->set(state->second);
    std::cout << "ok " << cmd << std::endl;
  }
  return 0;
}
