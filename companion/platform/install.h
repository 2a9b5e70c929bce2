#pragma once
// Where the program installs itself for the current user and how the desktop
// learns of it. Windows: %LOCALAPPDATA%\Programs\Cairnkeeper, the uninstall
// key, shortcuts and the Run value, all of the current user. Linux:
// ~/.local/bin/cairnkeeper, a desktop entry with its icon, and an XDG
// autostart entry.
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace platform {

// The running program's file.
Result<std::string> executablePath();

// The installed program's path; empty when its base folder is unknown.
std::string installedExe();

// The version the installation recorded; empty when there is none.
std::string installedVersion();

// Records the installed copy with the desktop: the uninstall entry (version,
// icon, address) and the shortcuts or menu entry. Gives the shortcut error, if
// any; the rest is best effort. `icon` is the PNG a Linux menu entry shows
// (Windows shows the program's own icon).
std::string registerInstall(const std::string& exe, const std::string& version, const std::string& siteBase,
                            std::string_view icon);

// Brings the installation's recorded version up to date after the program
// file was swapped for another version.
void recordInstalledVersion(const std::string& version);

// Removes the shortcuts or menu entry, the autostart entry and the uninstall
// entry; missing ones are no error.
void unregisterInstall();

// Whether the program starts when the user logs in.
bool autostartEnabled();

// On: starts the installed copy at log-in (the running one when none is
// installed). Off: removes the entry and never fails. Gives the error text.
std::string setAutostart(bool on);

// Removes the install folder (and `dataDir` when not empty) once this process
// has ended, where the system can't remove a running program's file.
void removeInstallLater(const std::string& dataDir);

// Puts path + ".new" in the place of the running program's file `path`. On
// Windows the running file moves aside to path + ".old", deleted at the next
// attempt. Gives the error text; on failure `path` is the old program.
std::string swapInExecutable(const std::string& path);

}  // namespace platform
