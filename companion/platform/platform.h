#pragma once
// The thin layer between the shared core and the operating system. Windows
// and Linux each implement every function here; nothing else in the core
// touches an operating-system interface directly.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"
#include "live/game_memory.h"

#ifdef _WIN32
#include <winsock2.h>
using socket_t = SOCKET;
#else
using socket_t = int;
#endif

namespace platform {

// The folder under which the data folder "Cairnkeeper" lives: %APPDATA% on
// Windows; $XDG_DATA_HOME, else $HOME/.local/share on Linux.
Result<std::string> appDataBase();

// A message box (flags as MessageBoxW's); without a display, standard error.
void msgBox(const std::string& title, const std::string& text, unsigned flags);

// Options of the listening socket: one listener per port, never shared.
void exclusiveListenSocket(socket_t sock);

// The text of the last failed socket operation.
std::string lastSocketError();

// True when a TCP connection to 127.0.0.1:port is made within the limit.
bool tcpConnects(int port, int timeoutMs);

// Opens the page in the application window; with wait, blocks while the
// window's browser runs and says whether it ran longer than 4 seconds.
bool openWindow(const std::string& url, bool wait, const std::string& dataDir);

struct HttpReply {
  int status = 0;
  std::string body;
};
// GET over HTTPS (or plain HTTP, for tests) with a total time limit and extra
// request headers (User-Agent, Referer). Any status is a reply; the error text
// is for transport failures only.
Result<HttpReply> httpGet(const std::string& url, const std::vector<std::pair<std::string, std::string>>& headers,
                          std::chrono::milliseconds limit);

// The running game, for the live location reader; read only, never written.
// Finds the first process named "Grim Dawn.exe" (any case), opens it for
// reading and records where game.dll and engine.dll are loaded and their
// files (0 and "" for a module not loaded yet). Errors: "Grim Dawn is not
// running", "couldn't open Grim Dawn: %v", or the system's own error.
// On Linux the environment variable CK_GAME_PID, used by tests, narrows the
// search to that one process.
Result<FoundGame> findGame();

}  // namespace platform
