#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstdlib>

#include "platform/platform.h"
#include "platform/windows/system_error.h"
#include "platform/windows/wide.h"

namespace platform {

Result<std::string> appDataBase() {
  const wchar_t* v = _wgetenv(L"APPDATA");
  if (!v || !*v) return Result<std::string>::fail("%AppData% is not defined");
  return {narrow(v), ""};
}

int msgBox(const std::string& title, const std::string& text, unsigned flags) {
  return MessageBoxW(nullptr, widen(text).c_str(), widen(title).c_str(), flags);
}

void tellUser(const std::string& text, bool error) {
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
    msgBox("Cairnkeeper", text, error ? 0x30 : 0x40);
    return;
  }
  HANDLE out = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  DWORD wrote = 0;
  if (out && out != INVALID_HANDLE_VALUE && !GetConsoleMode(out, &mode)) {
    // Redirected to a file or a pipe: the text as UTF-8.
    WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr);
  } else {
    HANDLE con = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (con != INVALID_HANDLE_VALUE) {
      // The prompt was printed before this program started: begin on a line of its own.
      std::wstring w = L"\r\n" + widen(text);
      WriteConsoleW(con, w.data(), static_cast<DWORD>(w.size()), &wrote, nullptr);
      CloseHandle(con);
    }
  }
  FreeConsole();
}

const char* osName() { return "windows"; }

void exclusiveListenSocket(socket_t sock) {
  // Without this, Windows lets a second program bind the same port.
  BOOL yes = TRUE;
  setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes), sizeof yes);
}

std::string lastSocketError() {
  std::string s = systemMessage(DWORD(WSAGetLastError()));
  return s.empty() ? "address already in use" : s;
}

bool tcpConnects(int port, int timeoutMs) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return false;
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(u_short(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  if (!ok && WSAGetLastError() == WSAEWOULDBLOCK) {
    fd_set w, e;
    FD_ZERO(&w);
    FD_ZERO(&e);
    FD_SET(s, &w);
    FD_SET(s, &e);
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ok = select(0, nullptr, &w, &e, &tv) == 1 && FD_ISSET(s, &w);
  }
  closesocket(s);
  return ok;
}

}  // namespace platform
