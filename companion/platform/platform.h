#pragma once
// The thin layer between the shared core and the operating system. Windows
// and Linux each implement every function here and in the small headers beside
// it, and the system-specific halves of a few core units (atomic_write,
// file_stamp, read_only_file, os_error, openAppend); nothing else in the core
// touches an operating-system interface directly.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "util/result.h"
#include "platform/game_memory.h"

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

// The system's name as the page shows paths for it: "windows" or "linux".
const char* osName();

// A message box (flags as MessageBoxW's: 0x30 warning, 0x40 information, with
// OK; 0x24 question, 0x34 warning, with Yes and No). Gives the button pressed
// as MessageBoxW does (6 for Yes). On Linux without a dialog program the text
// goes to standard error and a question is asked on the terminal, or answered
// No when there is none.
int msgBox(const std::string& title, const std::string& text, unsigned flags);

// A text for whoever started the program from a command line: standard output
// (standard error when `error`) on Linux; on Windows, a program without a
// console, the console it was started from when there is one, else a message box.
void tellUser(const std::string& text, bool error);

// Options of the listening socket: one listener per port, never shared.
void exclusiveListenSocket(socket_t sock);

// The text of the last failed socket operation.
std::string lastSocketError();

// True when a TCP connection to 127.0.0.1:port is made within the limit.
bool tcpConnects(int port, int timeoutMs);

// The browser that can show the page as an application window: the first of
// Edge's and Chrome's usual places on Windows; on Linux the first
// Chromium-family browser on the PATH, else the first such browser installed
// as a Flatpak (Chromium, Chrome, Edge, Brave), run through "flatpak run".
struct Browser {
  std::string program;            // empty when there is none
  std::vector<std::string> lead;  // arguments before the browser's own ("run", the Flatpak's id)
  std::string profile;            // a window profile the browser may write, when the data folder's is
                                  // out of its reach (a Flatpak's sandbox); else empty
};
Browser findBrowser();

// Starts a program with arguments, its window shown; with wait, returns once
// it has ended. Gives an error text, empty when the program started.
std::string startProgram(const std::string& path, const std::vector<std::string>& args, bool wait);

// Opens an address in the user's default browser; doesn't wait, ignores errors.
void openInDefaultBrowser(const std::string& url);

struct HttpReply {
  int status = 0;
  std::string body;
  bool cut = false;  // the body went on past maxBody; only maxBody bytes were read
};
// GET over HTTPS (or plain HTTP, for tests) with a total time limit and extra
// request headers (User-Agent, Referer). Any status is a reply; the error text
// is for transport failures only. Reading stops after maxBody bytes.
Result<HttpReply> httpGet(const std::string& url, const std::vector<std::pair<std::string, std::string>>& headers,
                          std::chrono::milliseconds limit, std::size_t maxBody = SIZE_MAX);

// --- Where the game and its saves may be. The system-specific places only;
// the core checks the candidates, walks them and picks one. ---

// The Steam installation folders, existing ones only, each once.
// Windows: the registry's SteamPath and InstallPath, then Program Files.
// Linux: ~/.steam/steam, ~/.local/share/Steam, the Flatpak and the Snap Steam,
// resolved through symbolic links.
std::vector<std::string> steamDirs();

// A folder where the game may keep local saves, with where it came from: `id`
// starts the root's id and `label` names the root ("Steam (Proton)").
struct SaveCandidate {
  std::string path;
  std::string id;
  std::string label;
};
// Most likely first; not checked for existence. Windows: Documents\My
// Games\Grim Dawn\save. Linux: the game's Proton prefix in each of
// `steamLibraries`, the prefixes that Heroic's and Lutris's game settings name,
// then the Wine prefix.
std::vector<SaveCandidate> localSaveCandidates(const std::vector<std::string>& steamLibraries);

// Install folders outside Steam (GOG, Heroic, Lutris and fixed places), not checked.
std::vector<std::string> otherGameDirs();

// Shows a folder in the file manager. Gives why it didn't, or empty: on Linux
// the opener's exit status is awaited up to 2 s (an opener still running then
// counts as opened); Explorer's is never meaningful, so only its start counts.
std::string openFolder(const std::string& path);

// The running game, for the live location reader; read only, never written.
// Finds the first process named "Grim Dawn.exe" (any case), opens it for
// reading and records where game.dll and engine.dll are loaded and their
// files (0 and "" for a module not loaded yet). Errors: "Grim Dawn is not
// running", "couldn't open Grim Dawn: %v", or the system's own error.
// On Linux the environment variable CK_GAME_PID, used by tests, narrows the
// search to that one process.
Result<FoundGame> findGame();

}  // namespace platform
