#!/usr/bin/env bash
# Checks that the release programs run on a player's machine as they are:
# the Linux program needs only glibc (no symbol newer than 2.34) and the GCC
# runtime library that comes with it, the Windows
# one only system DLLs. Usage: check-portable.sh [cairnkeeper] [Cairnkeeper.exe]
set -uo pipefail
linux=${1:-}
windows=${2:-}
max_glibc=2.34
status=0
fail() { echo "check-portable: $*"; status=1; }

if [ -n "$linux" ]; then
  allowed='^(libgcc_s\.so\.1|libc\.so\.6|libm\.so\.6|libpthread\.so\.0|libdl\.so\.2|librt\.so\.1|ld-linux-x86-64\.so\.2)$'
  needed=$(readelf -d "$linux" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  [ -n "$needed" ] || fail "$linux: no dynamic section"
  for lib in $needed; do
    [[ $lib =~ $allowed ]] || fail "$linux needs $lib"
  done
  newest=$(objdump -T "$linux" | grep -o 'GLIBC_[0-9][0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -1)
  [ "$(printf '%s\n%s\n' "$newest" "$max_glibc" | sort -V | tail -1)" = "$max_glibc" ] ||
    fail "$linux needs glibc $newest (at most $max_glibc)"
  echo "$linux: needs $(echo $needed), glibc $newest"
fi

if [ -n "$windows" ]; then
  allowed='^(kernel32|advapi32|msvcrt|ole32|shell32|user32|winhttp|ws2_32|bcrypt|crypt32|iphlpapi)\.dll$'
  dlls=$(x86_64-w64-mingw32-objdump -p "$windows" | sed -n 's/.*DLL Name: //p' | tr 'A-Z' 'a-z')
  [ -n "$dlls" ] || fail "$windows: no imports"
  for dll in $dlls; do
    [[ $dll =~ $allowed ]] || fail "$windows imports $dll"
  done
  echo "$windows: imports $(echo $dlls)"
fi
exit $status
