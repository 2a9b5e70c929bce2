#!/usr/bin/env bash
# Installs what building and testing need on Debian 12 (run as root).
# Usage: tools/deps.sh [build|test]   build: the Linux companion only.
set -euo pipefail
what=${1:-build}
cd "$(dirname "$0")/.."

pkgs=(cmake g++ make pkg-config libcpp-httplib-dev nlohmann-json3-dev libssl-dev ca-certificates)
if [ "$what" = test ]; then
  pkgs+=(libgtest-dev g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
         wine wine64 chromium nodejs npm curl iproute2 dpkg-dev clang libclang-rt-14-dev)
fi
missing=()
for p in "${pkgs[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
# A machine that already has a newer Node.js keeps it.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs}"); missing=("${missing[@]/npm}")
fi
missing=($(printf '%s\n' "${missing[@]}" | sed '/^$/d'))
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "$what" = test ]; then
  # The Windows build needs cpp-httplib's source; Debian's package ships it
  # prebuilt for Linux only, so take it from the same Debian source package and
  # split it the way Debian does (declarations, and one unit that compiles once).
  if [ ! -f third_party/httplib/httplib.cc ]; then
    if ! grep -rqs '^Types: deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > /etc/apt/sources.list.d/ck-deb-src.sources
      apt-get update -qq
    fi
    tmp=$(mktemp -d)
    (cd "$tmp" && apt-get source -qq --download-only cpp-httplib >/dev/null && dpkg-source -x *.dsc src >/dev/null)
    mkdir -p third_party/httplib
    border='// ----------------------------------------------------------------------------'
    awk -v b="$border" 'index($0, b) { impl = !impl; next } !impl' "$tmp"/src/httplib.h > third_party/httplib/httplib.h
    { printf '#include "httplib.h"\nnamespace httplib {\n'
      awk -v b="$border" 'index($0, b) { impl = !impl; next } impl { gsub(/inline /, ""); print }' "$tmp"/src/httplib.h
      printf '} // namespace httplib\n'; } > third_party/httplib/httplib.cc
    rm -rf "$tmp"
  fi
  [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund --silent
fi
