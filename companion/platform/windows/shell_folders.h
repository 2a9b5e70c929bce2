#pragma once
// The user's special folders, from the shell.
#include <windows.h>
#include <shlobj.h>

#include <string>

// A zero-terminated UTF-16 text from the system as UTF-8; "" for nullptr.
std::string utf16PtrToString(const wchar_t* p);

// The path of a known folder (FOLDERID_…), or "" on any failure.
std::string knownFolder(REFKNOWNFOLDERID id);

// The user's Documents: the known folder, else %USERPROFILE%\Documents.
std::string documentsDir();
