#!/usr/bin/env bash
# Installation, shortcuts, autostart, self-update and removal of the Windows
# build under wine, in a fresh prefix with a HOME of its own: what lands in
# the user's folders and registry, read back with wine's own tools. The
# removal runs unattended (--yes) since wine can't answer message boxes here.
set -u
exe=${1:?usage: install.sh Cairnkeeper.exe}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
export HOME=$work/home WINEPREFIX=$work/prefix WINEDEBUG=-all DISPLAY=
# No Mono/Gecko prompts, and no menu entries in the (fake) host desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$HOME" "$work/download" "$work/site"
site_pid=
trap '[ -n "$site_pid" ] && kill $site_pid 2>/dev/null; wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT
fail() { echo "wine install: $*"; exit 1; }
api() { curl -s -H 'X-CK: 1' "$@"; }
wait_until() { for _ in $(seq 1 150); do eval "$1" && return 0; sleep 0.2; done; fail "timed out: $2"; }

wineboot -i >/dev/null 2>&1
# The page would open through wine's browser hand-off; there is none to use.
wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d none /f >/dev/null 2>&1

coproc SITE { exec node "$here/stand-in-site.mjs" "$exe" "$work/site"; }
site_pid=$SITE_PID
read -r site key <&"${SITE[0]}" || fail "stand-in site did not start"
export CK_SITE=$site CK_TEST_RELEASE_KEY=$key

unix() { winepath -u "$(wine cmd /c echo "$1" 2>/dev/null | tr -d '\r')" 2>/dev/null; }
local_dir=$(unix '%LOCALAPPDATA%')
appdata=$(unix '%APPDATA%')
desktop=$(unix '%USERPROFILE%')/Desktop
installed=$local_dir/Programs/Cairnkeeper/Cairnkeeper.exe
win_installed=$(winepath -w "$installed" 2>/dev/null)
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Cairnkeeper'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
# One value's data as `reg query` prints it ("" when missing).
reg_value() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }

start_menu_lnk="$appdata/Microsoft/Windows/Start Menu/Programs/Cairnkeeper.lnk"
desktop_lnk="$desktop/Cairnkeeper.lnk"

# --- Install: a downloaded copy installs itself and hands over ---
# An earlier version also put a shortcut on the Desktop; the installation removes it.
mkdir -p "$desktop" && echo 'earlier shortcut' >"$desktop_lnk"
cp "$exe" "$work/download/Cairnkeeper.exe"
wine "$work/download/Cairnkeeper.exe" >/dev/null 2>&1 || fail "downloaded copy ended with an error"
wait_until 'api http://127.0.0.1:47819/api/ping >/dev/null' "the installed copy serving"
cmp -s "$exe" "$installed" || fail "no installed copy at $installed"
expect() { [ "$(reg_value "$uninstall_key" "$1")" = "$2" ] || fail "$1 is '$(reg_value "$uninstall_key" "$1")', not '$2'"; }
expect DisplayName Cairnkeeper
expect DisplayVersion 1.4.3
expect Publisher Cairnkeeper
expect DisplayIcon "$win_installed,0"
expect InstallLocation "${win_installed%\\*}"
expect UninstallString "\"$win_installed\" --uninstall"
expect URLInfoAbout "$site"
expect NoModify 0x1
expect NoRepair 0x1
[ -s "$start_menu_lnk" ] || fail "no shortcut $start_menu_lnk"
[ -e "$desktop_lnk" ] && fail "Desktop shortcut left: $desktop_lnk"
info=$(api http://127.0.0.1:47819/api/info)
case "$info" in *'"autostart":false'*'"os":"windows"'*) ;; *) fail "info record: $info" ;; esac

# --- Autostart through the page's endpoint ---
[ "$(api -X POST -d '{"on":true}' http://127.0.0.1:47819/api/autostart)" = '{"on":true}' ] || fail "autostart on"
[ "$(reg_value "$run_key" Cairnkeeper)" = "\"$win_installed\"" ] || fail "Run value: $(reg_value "$run_key" Cairnkeeper)"
[ "$(api -X POST -d '{"on":false}' http://127.0.0.1:47819/api/autostart)" = '{"on":false}' ] || fail "autostart off"
[ -z "$(reg_value "$run_key" Cairnkeeper)" ] || fail "Run value left after switching off"

# --- Update on request from the stand-in site ---
mv "$work/site/offer/version.json" "$work/site/download/version.json"
answer=$(api -X POST -H 'Content-Length: 0' http://127.0.0.1:47819/api/update)
[ "$answer" = '{"app":"1.4.4","site":"built-in"}' ] || fail "update answer: $answer"
wait_until 'api http://127.0.0.1:47819/api/info | grep -q "\"updatedFrom\":\"1.4.3\""' "the new copy reporting updatedFrom"
grep -q 'Cairnkeeper 1.4.4 starting' "$appdata/Cairnkeeper/cairnkeeper.log" || fail "the new copy did not start"
cmp -s "$work/site/download/Cairnkeeper.exe" "$installed" || fail "installed program not swapped"
# The previous program stays as .old until the next update attempt, which the
# new copy's own start may already have made: either it is gone or it is the
# previous program, and no .new is left.
[ ! -e "$installed.old" ] || cmp -s "$exe" "$installed.old" || fail ".old is not the previous program"
[ ! -e "$installed.new" ] || fail ".new left after the swap"
expect DisplayVersion 1.4.4

# --- The older download, run again, defers to the newer installed copy ---
wine "$work/download/Cairnkeeper.exe" >/dev/null 2>&1 || fail "older download ended with an error"
cmp -s "$work/site/download/Cairnkeeper.exe" "$installed" || fail "the older download replaced the newer program"
expect DisplayVersion 1.4.4

# --- Unattended removal with the data ---
wine "$installed" --uninstall --yes --delete-data >/dev/null 2>&1
wait_until '! api http://127.0.0.1:47819/api/ping >/dev/null' "the running copy stopping"
wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "uninstall key left"
[ -z "$(reg_value "$run_key" Cairnkeeper)" ] || fail "Run value left"
for lnk in "$start_menu_lnk" "$desktop_lnk"; do
  [ -e "$lnk" ] && fail "shortcut left: $lnk"
done
wait_until '[ ! -e "${installed%/*}" ] && [ ! -e "$appdata/Cairnkeeper" ]' "program and data folders removed"
echo "wine install: ok"
