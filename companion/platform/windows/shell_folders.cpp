#include "platform/windows/shell_folders.h"

#include <knownfolders.h>

#include <cstdlib>

#include "fs/path_clean.h"
#include "platform/windows/wide.h"

std::string utf16PtrToString(const wchar_t* p) { return p ? narrow(p) : ""; }

std::string knownFolder(REFKNOWNFOLDERID id) {
  wchar_t* p = nullptr;
  HRESULT hr = SHGetKnownFolderPath(id, 0, nullptr, &p);
  std::string path = SUCCEEDED(hr) ? utf16PtrToString(p) : "";
  // The shell's text is ours to free even when the call failed.
  CoTaskMemFree(p);
  return path;
}

std::string documentsDir() {
  std::string docs = knownFolder(FOLDERID_Documents);
  if (!docs.empty()) return docs;
  const wchar_t* profile = _wgetenv(L"USERPROFILE");
  if (!profile || !*profile) return "";
  return joinFs(utf16PtrToString(profile), "Documents");
}
