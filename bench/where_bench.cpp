// The cost of the live location query against the fake game process, whose
// module files have the size and export count of the game's own (24 MB and
// 40,000 names each): one attach with the layout learned from the files
// (cold) and with the layout kept for unchanged files (warm, as after a
// failed read), and one /api/where answer while attached (memory reads and
// the JSON text), beside the same walk over in-process fake memory, which
// shows what the system calls cost.
//
//   build/bench/where_bench [requests]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "live/fake_memory.h"
#include "live/location.h"
#include "live/modules.h"
#include "live/walk.h"
#include "platform/platform.h"

namespace {
using Clock = std::chrono::steady_clock;

// Counts the reads that pass through to the game.
class Counting : public GameMemory {
 public:
  Counting(std::unique_ptr<GameMemory> inner, long& reads) : inner_(std::move(inner)), reads_(reads) {}
  std::string readInto(std::uint64_t addr, std::uint8_t* out, std::size_t n) override {
    reads_++;
    return inner_->readInto(addr, out, n);
  }

 private:
  std::unique_ptr<GameMemory> inner_;
  long& reads_;
};

// The fake game, driven through its standard input and output.
struct FakeGame {
  pid_t pid = 0;
  FILE* in = nullptr;
  FILE* out = nullptr;

  explicit FakeGame(const std::string& dir) {
    int toGame[2], fromGame[2];
    // Close-on-exec, so the game holds no copy of its own input's writing end.
    if (pipe2(toGame, O_CLOEXEC) != 0 || pipe2(fromGame, O_CLOEXEC) != 0) std::exit(1);
    pid = fork();
    if (pid == 0) {
      dup2(toGame[0], 0);
      dup2(fromGame[1], 1);
      execl(FAKE_GAME, FAKE_GAME, dir.c_str(), "--big", nullptr);
      _exit(127);
    }
    close(toGame[0]);
    close(fromGame[1]);
    in = fdopen(toGame[1], "w");
    out = fdopen(fromGame[0], "r");
    line();  // "ready <pid>"
  }
  std::string line() {
    char buf[128] = {};
    if (!std::fgets(buf, sizeof buf, out)) return "";
    return buf;
  }
  void send(const char* cmd) {
    std::fprintf(in, "%s\n", cmd);
    std::fflush(in);
    line();
  }
  ~FakeGame() {
    std::fclose(in);  // its end of input ends it
    waitpid(pid, nullptr, 0);
    std::fclose(out);
  }
};

double microsSince(Clock::time_point t, int n) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t).count() / n;
}
}  // namespace

int main(int argc, char** argv) {
  int requests = argc > 1 ? std::atoi(argv[1]) : 5000;
  auto dir = std::filesystem::temp_directory_path() / ("ck-bench-" + std::to_string(getpid())) / "Grim Dawn";
  std::filesystem::create_directories(dir);
  {
    FakeGame game(dir.string());
    game.send("playing");
    setenv("CK_GAME_PID", std::to_string(game.pid).c_str(), 1);

    long reads = 0;
    GameFinder counted = [&]() -> Result<FoundGame> {
      auto g = platform::findGame();
      if (g.ok()) g.value.memory = std::make_unique<Counting>(std::move(g.value.memory), reads);
      return g;
    };
    Log log;

    // Cold: the game module's file is touched before each attach, so its layout is learned anew.
    const int cold = 10, warm = 200;
    auto gameDll = dir / "Game.dll";
    auto t = Clock::now();
    for (int i = 0; i < cold; i++) {
      std::filesystem::last_write_time(gameDll, std::filesystem::last_write_time(gameDll) + std::chrono::seconds(1));
      if (!attachGD(platform::findGame, log).ok()) return 1;
    }
    std::printf("attach, cold (24 MB modules parsed):  %8.1f us   goal: once per game start\n", microsSince(t, cold));
    t = Clock::now();
    for (int i = 0; i < warm; i++)
      if (!attachGD(platform::findGame, log).ok()) return 1;
    std::printf("attach, warm (layout kept):           %8.1f us   goal: < 5000 us, paid on each re-attach\n",
                microsSince(t, warm));
    unsetenv("CK_GAME_PID");
    t = Clock::now();
    for (int i = 0; i < warm; i++) attachGD(platform::findGame, log);
    std::printf("attach, warm, searching /proc:        %8.1f us (the first \"Grim Dawn.exe\" found)\n",
                microsSince(t, warm));
    setenv("CK_GAME_PID", std::to_string(game.pid).c_str(), 1);

    LiveLocation location(log, counted);
    std::string first = whereJSON(location.whereNow());
    reads = 0;
    t = Clock::now();
    std::size_t bytes = 0;
    for (int i = 0; i < requests; i++) bytes += whereJSON(location.whereNow()).size();
    double perRequest = microsSince(t, requests);
    std::printf("request while attached:               %8.1f us, %.1f reads (%d requests)\n", perRequest,
                double(reads) / requests, requests);
    std::printf("answer: %s\n", first.c_str());
    if (bytes == 0) return 1;
  }

  testpe::FakeSpace space;
  gdLayout l = testpe::sampleLayout();
  l.gameEngine = space.alloc(8);
  l.objMgrPtr = space.alloc(8);
  testpe::World world(space, l);
  gdProc fake{1, std::make_unique<testpe::FakeMemory>(space), 0, 0, l};
  Trail trail;
  Where w;
  read(fake, w, trail);
  auto t = Clock::now();
  std::size_t bytes = 0;
  for (int i = 0; i < requests; i++) {
    read(fake, w, trail);
    bytes += whereJSON(w).size();
  }
  std::printf("same walk, fake memory:               %8.1f us\n", microsSince(t, requests));
  if (bytes == 0) return 1;
  std::filesystem::remove_all(dir.parent_path());
  return 0;
}
